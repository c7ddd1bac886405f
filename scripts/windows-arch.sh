#!/usr/bin/env bash
# Prints the Windows build whose programs Wine can run on this host: win32 (PE32, the product) where the
# kernel runs 32-bit x86 code, else win64. Some virtual machines cannot run 32-bit code at all, and there
# neither wine32 nor Wine's WoW64 mode can start a PE32 program. QV590_WINDOWS_ARCH overrides the choice.
set -u
if [ -n "${QV590_WINDOWS_ARCH:-}" ]; then echo "$QV590_WINDOWS_ARCH"; exit 0; fi
if [ -x /lib/ld-linux.so.2 ] && [ ! -e /proc/sys/fs/binfmt_misc/qemu-i386 ] &&
   timeout 10 /lib/ld-linux.so.2 --version >/dev/null 2>&1; then
  echo win32
else
  echo win64
fi
