// The preview of the Windows program really reaches the default output: Wine plays waveOut into
// the test run's sound server, whose monitor of that output is recorded while the program plays.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio_corpus.h"
#include "program_fixture.h"
#include "win32/chant_shaping_window.h"
#include "win32/wide_text.h"

namespace stadivox {
namespace {

using namespace win32;

// The Unix path of a file, for the Unix programs that Wine starts.
std::string UnixPath(const fs::path& path) {
    using ToUnix = char*(CDECL*)(const wchar_t*);
    const auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (toUnix == nullptr) {
        return {};
    }
    char* unix = toUnix(path.c_str());
    std::string text = unix == nullptr ? std::string() : std::string(unix);
    ::HeapFree(::GetProcessHeap(), 0, unix);
    return text;
}

// The loudest sample among the next `frames` stereo frames that the default output plays. The
// recorder is the sound server's own (a Linux program: Wine starts those too, with their
// arguments split at blanks); it writes a file and ends by itself, as Wine cannot end a Unix
// program it started.
int RecordPeak(int frames = 22050) {
    const test::TempFolder folder;
    const fs::path file = folder / "monitor.raw";
    const int seconds = frames / 44100 + 3;
    std::wstring command = Wide(STADIVOX_TIMEOUT) + L" " + std::to_wstring(seconds) + L" " +
                           Wide(STADIVOX_PAREC) +
                           L" --device=@DEFAULT_MONITOR@ --raw --format=s16le --rate=44100"
                           L" --channels=2 --latency-msec=20 " +
                           Wide(UnixPath(file));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION recorder{};
    const bool started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                                          nullptr, nullptr, &startup, &recorder);
    EXPECT_TRUE(started) << "parec: " << STADIVOX_PAREC;
    if (started) {
        ::CloseHandle(recorder.hProcess);
        ::CloseHandle(recorder.hThread);
    }
    const std::size_t wanted = static_cast<std::size_t>(frames) * 4;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds + 2);
    std::error_code error;
    while (started && std::chrono::steady_clock::now() < end) {
        const auto size = fs::file_size(file, error);
        if (!error && size >= wanted) {
            break;
        }
        test::Wait(20);
    }
    const std::string bytes = test::ReadBytes(file);
    EXPECT_GE(bytes.size(), wanted) << "the sound server's monitor gave too little";
    int peak = 0;
    for (std::size_t i = 0; i + 1 < std::min(bytes.size(), wanted); i += 2) {
        std::int16_t sample = 0;
        std::memcpy(&sample, bytes.data() + i, 2);
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

constexpr int kSilence = 64;    // dither and rounding stay below this
constexpr int kAudible = 3000;  // the test tone peaks near 16000

class Preview : public test::ProgramFixture {
protected:
    Preview() {
        music.Write("tone.wav", test::ReadBytes(PathFromUtf8(test::CorpusFile("tone44k.wav"))));
        music.Write("speech.mp3",
                    test::ReadBytes(PathFromUtf8(test::CorpusFile("stereo-44k-cbr.mp3"))));
        music.Write("broken.mp3", "no sound in here");
        music.Write("Тон.wav", test::ReadBytes(PathFromUtf8(test::CorpusFile("tone44k.wav"))));
        Start();
        Main().folderList().MoveTo(music.path());
    }

    void Click(const std::string& file) {
        const int index = test::FindItem(Files(), file);
        ASSERT_GE(index, 0) << file;
        test::ClickItem(Files(), index);
    }

    test::TempFolder music;
};

TEST_F(Preview, ClickPlaysAndUncheckingStops) {
    Click("tone.wav");
    EXPECT_GT(RecordPeak(), kAudible);
    test::Click(Control(kPlayOnClickId));
    ASSERT_FALSE(test::IsChecked(Control(kPlayOnClickId)));
    test::Wait(300);
    EXPECT_LT(RecordPeak(), kSilence) << "unchecking stops the file";
    Click("speech.mp3");
    EXPECT_LT(RecordPeak(), kSilence) << "nothing plays while the box is unchecked";
}

TEST_F(Preview, CyrillicNamePlays) {
    Click("Тон.wav");
    EXPECT_GT(RecordPeak(), kAudible);
}

TEST_F(Preview, AnotherFileReplacesThePlayingOne) {
    Click("speech.mp3");
    Click("tone.wav");
    EXPECT_TRUE(running->player().IsPlaying());
    // The speech is gone: what plays now is the tone's steady loudness.
    EXPECT_GT(RecordPeak(4410), kAudible);
}

TEST_F(Preview, FileThatCannotBeDecodedStaysSilent) {
    Click("tone.wav");
    Click("broken.mp3");
    EXPECT_FALSE(running->player().IsPlaying());
    test::Wait(300);
    EXPECT_LT(RecordPeak(), kSilence);
    EXPECT_TRUE(messages.shown.empty());
}

// The cut and fade window's Listen plays the cut on the same output, and a second Listen stops it.
TEST_F(Preview, CutAndFadeListenIsHeardAndStops) {
    int playing = 0;
    int stopped = kSilence;
    test::Script script;
    script
        .When(
            [] {
                const HWND menu = ::FindWindowW(L"#32768", nullptr);
                return menu != nullptr && ::IsWindowVisible(menu);
            },
            [] { test::PressKeys(L"\u2193\r"); })
        .When(
            [this] {
                const ChantShapingWindow* shaping = Main().shapingWindow();
                return shaping != nullptr && shaping->IsShown() && shaping->IsReady();
            },
            [&] {
                const ChantShapingWindow& shaping = *Main().shapingWindow();
                ::SendMessageW(shaping.Control(kShapeStartId), EM_SETSEL, 0, -1);
                test::Type(shaping.Control(kShapeStartId), L"1.0");
                ::SendMessageW(shaping.Control(kShapeEndId), EM_SETSEL, 0, -1);
                test::Type(shaping.Control(kShapeEndId), L"3.5");
                test::Click(shaping.Control(kListenButtonId));
                playing = RecordPeak(4410);
                test::Click(shaping.Control(kListenButtonId));
                test::Wait(300);
                stopped = RecordPeak(4410);
                test::Click(shaping.Control(kShapeCancelId));
            });
    ::SetForegroundWindow(Window());
    test::RightClickItemOnce(Files(), test::FindItem(Files(), "tone.wav"));
    EXPECT_TRUE(script.Run(30, Window()));
    EXPECT_GT(playing, kAudible);
    EXPECT_LT(stopped, kSilence);
}

// The player on its own, on the same output: stopping ends the sound, the end of the file ends
// the playing, and a player that ends while it plays stops first.
TEST(PreviewPlayer, PlaysStopsAndEndsCleanly) {
    auto output = audio::WaveOutAudioOutput::OpenDefault();
    ASSERT_NE(output, nullptr) << "needs a sound server; ./scripts/test starts one";
    {
        audio::PreviewPlayer player(std::move(output));
        EXPECT_FALSE(player.IsPlaying());
        ASSERT_TRUE(player.Play(test::CorpusFile("tone44k.wav")));
        test::Wait(100);
        EXPECT_TRUE(player.IsPlaying());
        EXPECT_GT(RecordPeak(4410), kAudible);
        player.Stop();
        EXPECT_FALSE(player.IsPlaying());
        test::Wait(300);
        EXPECT_LT(RecordPeak(), kSilence);
        EXPECT_FALSE(player.Play(test::CorpusFile("missing.mp3")));
        // A short file plays to its end and is then no longer playing.
        ASSERT_TRUE(player.Play(test::CorpusFile("mono-8k-mpeg25.mp3")));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (player.IsPlaying() && std::chrono::steady_clock::now() < end) {
            test::Wait(50);
        }
        EXPECT_FALSE(player.IsPlaying()) << "the end of the file ends the playing";
        ASSERT_TRUE(player.Play(test::CorpusFile("tone44k.wav")));
    }
    test::Wait(300);
    EXPECT_LT(RecordPeak(), kSilence) << "the player's end stopped its sound";
}

}  // namespace
}  // namespace stadivox
