/*
 * Checks how an address text with placeholders in braces becomes the web address for one call.
 * IsAddressTemplate decides whether a text holds a known placeholder, and TemplateAddress fills in
 * the percent-encoded values or returns no address when the text is not a web address. Both work
 * from the text and a CallValues alone, so the tests need no device or platform.
 */
#include "logger/core/address_template.h"

#include <gtest/gtest.h>

namespace qv590::logger {
namespace {

// The last value, the id, joins desk, calldate, line and a counter of 0. The name is UTF-8, so its
// ü is the two bytes C3 BC and comes out as %C3%BC.
const CallValues kCall{"020 7946 0018",  "+442079460018", "M\xC3\xBCller & S\xC3\xB6hne", "2",
                       "20261215143005", "front desk",    "front desk-20261215143005-2-0"};

TEST(AddressTemplate, EveryPlaceholderIsReplacedAndEncoded) {
  // What is not a known placeholder stays as typed: in {{line}} only the inner {line} is replaced,
  // which leaves {2}.
  const struct {
    std::wstring_view text;
    std::wstring_view address;
  } cases[] = {
      {L"https://crm.example/search?phone={number_e164}&who={name}",
       L"https://crm.example/search?phone=%2B442079460018&who=M%C3%BCller%20%26%20S%C3%B6hne"},
      {L"http://x/?n={number}&l={line}&d={calldate}&k={desk}&i={id}",
       L"http://x/?n=020%207946%200018&l=2&d=20261215143005&k=front%20desk&i=front%20desk-20261215143005-2-0"},
      {L"https://crm.example/caller/{number_e164}#{name}",
       L"https://crm.example/caller/%2B442079460018#M%C3%BCller%20%26%20S%C3%B6hne"},
      {L"HTTPS://X/{line}{line}", L"HTTPS://X/22"},
      {L"http://x/{unknown}/{line}", L"http://x/{unknown}/2"},
      {L"http://x/{line}/{line", L"http://x/2/{line"},
      {L"http://x/line}/{line}", L"http://x/line}/2"},
      {L"http://x/{{line}}", L"http://x/{2}"},
      {L"http://x/{Line}/{line}", L"http://x/{Line}/2"},  // placeholders are written in lower case
      {L"http://x/{number_e164}", L"http://x/%2B442079460018"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(IsAddressTemplate(c.text)) << std::wstring(c.text);
    EXPECT_EQ(TemplateAddress(c.text, kCall), std::optional<std::wstring>(c.address)) << std::wstring(c.text);
  }
}

// A placeholder without a value is replaced by nothing, not left in braces, so the parameter name
// stays with an empty value.
TEST(AddressTemplate, UnknownValuesAreEmpty) {
  CallValues call = kCall;
  call.name.clear();
  call.numberE164.clear();
  EXPECT_EQ(TemplateAddress(L"https://x/?p={number_e164}&w={name}", call),
            std::optional<std::wstring>(L"https://x/?p=&w="));
}

TEST(AddressTemplate, OnlyAKnownPlaceholderMakesATemplate) {
  for (const std::wstring_view text : {L"", L"http://x/", L"http://x/{}", L"http://x/{unknown}", L"http://x/{line",
                                       L"http://x/line}", L"http://x/{ line }"})
    EXPECT_FALSE(IsAddressTemplate(text)) << std::wstring(text);
}

TEST(AddressTemplate, WhatTheShellWouldNotOpenAsAWebPageOpensNothing) {
  CallValues call = kCall;
  // Even a name that is itself a web address must not turn the text {name} into something to open.
  call.name = "http://evil.example/";
  for (const std::wstring_view text :
       {L"C:\\Windows\\notepad.exe {number}", L"file:///C:/x?{number}", L"{name}", L"{number}", L"mailto:{name}",
        L" https://x/{line}", L"\\\\server\\share\\{line}.exe", L"httpx://x/{line}", L"javascript:{name}"})
    EXPECT_EQ(TemplateAddress(text, call), std::nullopt) << std::wstring(text);
}

}  // namespace
}  // namespace qv590::logger
