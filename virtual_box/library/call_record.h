#pragma once
// One library call as the box's journal records it, kept as numbers until the sending thread writes it out:
// recording a call on the program's thread costs no text and no allocation.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qv590box {

enum class Operation : std::uint8_t {
  InitDevice,
  GetDevice,
  FreeDevice,
  GetCallerID,
  GetDialDigit,
  GetCollateralDialDigit,
  GetRingIndex,
  GetCPUVersion,
  GetCPUID,
  ReadParameter,
  GetParameter,
  SetParameter,
  SetLED,
  SetBusy,
  ShowCollateralPhoneDialed,
  SetDialOutStartTalkingTime,
  SetRingOffTime,
};

struct CallRecord {
  static constexpr std::size_t kMostArguments = 7;  // SetParameter: line and six values

  Operation operation = Operation::GetDevice;
  std::uint8_t argumentCount = 0;
  bool withResult = false;  // the journal shows what the program was told (" -> 1")
  std::int32_t result = 0;
  std::array<std::int64_t, kMostArguments> arguments{};

  CallRecord() = default;
  CallRecord(Operation op, std::initializer_list<std::int64_t> values);
};

std::string_view OperationName(Operation operation);

// Appends "QV590_SetLED 0 1" as the box reads it after "CALL " (no line end). InitDevice's argument, the window
// handle, is written in hexadecimal.
void AppendCall(std::string& text, const CallRecord& call);

}  // namespace qv590box
