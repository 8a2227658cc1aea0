#include "tests/support/TempHome.h"

#include <cstdlib>
#include <sys/stat.h>

namespace tess::test {
namespace {

TEST(TempHome, PointsHomeAndXdgIntoAFreshFolderAndRestoresThem) {
    std::string before = std::getenv("HOME");
    std::string path;
    {
        TempHome home;
        path = home.path();
        EXPECT_EQ(std::string(std::getenv("HOME")), path);
        EXPECT_EQ(std::string(std::getenv("XDG_CONFIG_HOME")), path + "/.config");
        EXPECT_EQ(std::string(std::getenv("XDG_DATA_HOME")), path + "/.local/share");
        EXPECT_EQ(std::string(std::getenv("XDG_CACHE_HOME")), path + "/.cache");
        EXPECT_TRUE(writeFile(home.file("x.txt"), "abc"));
        EXPECT_EQ(readFile(home.file("x.txt")), "abc");
    }
    EXPECT_EQ(std::string(std::getenv("HOME")), before);
    struct stat st;
    EXPECT_NE(::stat(path.c_str(), &st), 0) << "folder was not removed";
}

TEST(TempHome, TestProgramsNeverSeeTheRealHome) {
    std::string home = std::getenv("HOME");
    EXPECT_NE(home.find("tess-home-"), std::string::npos) << home;
}

} // namespace
} // namespace tess::test
