#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/posix/path_mapping.h"
#include "platform/program_folder.h"
#include "runtime/utf.h"

namespace morvale {
namespace {

TEST(ProgramFolderTest, ProgramFolderHoldsTheRunningExecutable) {
  const std::u16string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), u'\\') << "an absolute path: " << ToUtf8(folder);
  EXPECT_NE(folder.back(), u'\\');
  const std::string self = ToNativePath(folder + u"\\posix_tests");
  struct stat st = {};
  EXPECT_EQ(lstat(self.c_str(), &st), 0) << self;
  EXPECT_TRUE(S_ISREG(st.st_mode)) << self << " is the executable itself, no link";
}

}  // namespace
}  // namespace morvale
