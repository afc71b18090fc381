// A finished install survives a power cut: after a file is renamed into place, its folder is
// flushed too. The flushes are watched by standing in for the C library's fsync in this
// program (the core calls it, and it still reaches the system).
#include <gtest/gtest.h>

#ifdef __linux__
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "core/chant_install.h"
#include "core/file_system.h"
#include "game_fixture.h"
#include "playable_wav.h"

namespace {

std::mutex watched;
std::vector<std::string> flushedFolders;

}  // namespace

extern "C" int fsync(int fd) {
    struct stat facts {};
    if (::fstat(fd, &facts) == 0 && S_ISDIR(facts.st_mode)) {
        char path[4096] = {};
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        if (::readlink(link.c_str(), path, sizeof path - 1) > 0) {
            const std::lock_guard lock(watched);
            flushedFolders.emplace_back(path);
        }
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace stadivox {
namespace {

TEST(Durability, InstallFlushesTheSoundsFolderAfterTheRename) {
    test::GameFixture game;
    test::TempFolder music;
    const fs::path source = music.Write("a.wav", test::PlayableWav("chant"));
    {
        const std::lock_guard lock(watched);
        flushedFolders.clear();
    }
    const auto result =
        InstallChant(InstallRequest{Utf8FromPath(source), game.Game(), "7", ChantKind::Player},
                     [](const std::string&,
                        const std::string&) -> std::expected<void, std::string> { return {}; });
    ASSERT_TRUE(result.has_value()) << result.error().detail;
    const std::lock_guard lock(watched);
    const std::string sounds = Utf8FromPath(fs::canonical(game.Sounds()));
    EXPECT_NE(std::find(flushedFolders.begin(), flushedFolders.end(), sounds), flushedFolders.end())
        << "the sounds folder was never flushed";
}

TEST(Durability, ReplacedFileFlushesItsFolder) {
    test::TempFolder folder;
    {
        const std::lock_guard lock(watched);
        flushedFolders.clear();
    }
    WriteFileAtomically(folder / "match_sounds.cfg", "#\r\n");
    const std::lock_guard lock(watched);
    EXPECT_EQ(flushedFolders, std::vector<std::string>{Utf8FromPath(fs::canonical(folder.path()))});
}

}  // namespace
}  // namespace stadivox
#endif
