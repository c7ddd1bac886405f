#include "logger/decimal_text.h"

namespace qv590::logger {

std::string& AppendDecimal(std::string& text, long long value, int width) {
  char digits[24];
  int count = 0;
  const bool negative = value < 0;
  do {  // digit by digit from the signed value, so the most negative one needs no negation
    const long long digit = value % 10;
    digits[count++] = static_cast<char>('0' + (digit < 0 ? -digit : digit));
    value /= 10;
  } while (value != 0);
  if (negative) text += '-';
  for (int padding = width - count - (negative ? 1 : 0); padding > 0; --padding) text += '0';
  while (count > 0) text += digits[--count];
  return text;
}

}  // namespace qv590::logger
