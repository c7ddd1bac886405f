#pragma once
// <windows.h> for Ringbook's own files, included before anything else. It drops the two macros that
// would rename LoggerPlatform's members CreateDirectory and ReplaceFile to their ...W forms.
#include <windows.h>
#include <shellapi.h>

#undef CreateDirectory
#undef ReplaceFile
