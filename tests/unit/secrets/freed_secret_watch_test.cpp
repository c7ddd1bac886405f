#include "tests/support/freed_secret_watch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/wipe.h"

namespace qv590::testing {
namespace {

constexpr std::string_view kSecret = "Watched-Secret-0123456789";  // longer than a string holds inline

TEST(FreedSecretWatch, FindsTheSecretInAFreedBlockAndInALiveOne) {
  const FreedSecretWatch watch(kSecret);
  auto kept = std::make_unique<std::string>(kSecret);
  EXPECT_EQ(watch.LiveHolding(), 1u);
  kept.reset();  // the string's storage is freed unwiped
  EXPECT_EQ(watch.FreedHolding(), 1u);
  EXPECT_EQ(watch.FirstFreedHoldingSize(), kSecret.size() + 1);  // the storage, with its terminating zero
  EXPECT_EQ(watch.LiveHolding(), 0u);

  auto wiped = std::make_unique<std::string>(kSecret);
  WipeString(*wiped);
  wiped.reset();
  EXPECT_EQ(watch.FreedHolding(), 1u) << "a wiped string leaves nothing";
  EXPECT_GE(watch.FreedScanned(), 3u);
}

// A buffer that held the secret and then grew: each way of growing it, and whether a copy is left behind.
TEST(FreedSecretWatch, ABufferThatGrowsLeavesACopyUnlessItsStorageIsWipedFirst) {
  struct Case {
    const char* what;
    void (*grow)(std::string&);
    bool leavesACopy;
  };
  const Case cases[] = {
      {"append", [](std::string& text) { text.append(4000, 'x'); }, true},
      {"one byte at a time",
       [](std::string& text) {
         for (int i = 0; i < 4000; ++i) text += 'x';
       },
       true},
      {"AppendWiped", [](std::string& text) { AppendWiped(text, std::string(4000, 'x')); }, false},
      {"AppendWiped one byte at a time",
       [](std::string& text) {
         for (int i = 0; i < 4000; ++i) AppendWiped(text, "x");
       },
       false},
      {"ReserveWiped, then append",
       [](std::string& text) {
         ReserveWiped(text, 8000);
         text.append(4000, 'x');
       },
       false},
  };
  for (const Case& c : cases) {
    const FreedSecretWatch watch(kSecret);
    {
      std::string buffer(kSecret);
      c.grow(buffer);
      EXPECT_EQ(watch.LiveHolding(), 1u) << c.what;
      WipeString(buffer);
    }
    EXPECT_EQ(watch.FreedHolding() > 0, c.leavesACopy) << c.what;
  }
}

}  // namespace
}  // namespace qv590::testing
