// FrontEndTest.cpp: the desktop front end: window resizes, pointer mapping and SDL touch events, frame pacing and hidden windows, the screenshot command and its options.
#include "engine/motion/TweenScheduler.h"
#include "tests/render/RenderSupport.h"

#include "app/common/Options.h"
#include "app/desktop/FramePacing.h"
#include "app/desktop/FrontEnd.h"
#include "render/ScreenFit.h"
#include "tests/support/GameRun.h"
#include "tests/support/GameBinary.h"
#include "tests/support/LevelScreen.h"
#include "Scripts/UI/SettingsPanel.h"
#include "tests/support/TempFolder.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace {

using testing_support::runGame;
using testing_support::RunResult;

// Level 1 in a desktop front end on the shared offscreen window (the caller
// has made sure there is one).
struct DesktopOnLevel1 {
    std::string why;
    raftline::desktop::GlWindow& window = render_testing::GlContext::get(why)->window();
    render::GlesRenderer renderer;
    bool rendererReady = renderer.init(why);
    testing_support::GameRun run{1};
    raftline::desktop::FrontEnd frontEnd{run.app(), window, renderer};
};

TEST(DesktopFrontEnd, ResizedWindowKeepsTheGameInAPortraitViewportAndMapsThePointerIntoIt) {
    RAFTLINE_REQUIRE_GL();
    DesktopOnLevel1 desktop;
    ASSERT_TRUE(desktop.rendererReady) << desktop.why;
    raftline::desktop::GlWindow& window = desktop.window;
    testing_support::GameRun& run = desktop.run;
    raftline::desktop::FrontEnd& frontEnd = desktop.frontEnd;

    SDL_SetWindowSize(window.handle(), 1280, 720);
    frontEnd.frame(raftline::GameApp::kFixedStep);  // takes the resize from the event queue
    const engine::Vec2 windowSize = window.windowSize();
    ASSERT_EQ(windowSize, engine::Vec2(1280.0f, 720.0f)) << "the offscreen driver resizes its windows";
    EXPECT_EQ(frontEnd.viewport().width, 405);
    EXPECT_EQ(frontEnd.viewport().height, 720);
    EXPECT_EQ(run.world().input().screenSize(), engine::Vec2(405.0f, 720.0f));

    // A click 100 pixels into the column and 50 up from the window's bottom.
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.which = 0;
    press.button.x = frontEnd.viewport().x + 100;
    press.button.y = 720 - 50;
    frontEnd.handle(press);
    frontEnd.frame(raftline::GameApp::kFixedStep);
    EXPECT_TRUE(run.world().input().pointerWentDown());
    EXPECT_EQ(run.world().input().pointerPosition(), engine::Vec2(100.0f, 50.0f));

    SDL_SetWindowSize(window.handle(), 64, 64);
    frontEnd.frame(raftline::GameApp::kFixedStep);
}


// SDL copies every touch into mouse events marked SDL_TOUCH_MOUSEID; only the
// finger events count, so a tap is one press, not two.
TEST(DesktopFrontEnd, ATouchIsTakenFromItsFingerEventsAndNotFromTheirMouseCopies) {
    RAFTLINE_REQUIRE_GL();
    DesktopOnLevel1 desktop;
    ASSERT_TRUE(desktop.rendererReady) << desktop.why;
    raftline::desktop::GlWindow& window = desktop.window;
    testing_support::GameRun& run = desktop.run;
    raftline::desktop::FrontEnd& frontEnd = desktop.frontEnd;
    frontEnd.refreshLayout();
    const render::Viewport v = frontEnd.viewport();
    const engine::Vec2 size = window.windowSize();

    SDL_Event copy{};
    copy.type = SDL_MOUSEBUTTONDOWN;
    copy.button.button = SDL_BUTTON_LEFT;
    copy.button.which = SDL_TOUCH_MOUSEID;
    copy.button.x = v.x + 10;
    copy.button.y = 10;
    frontEnd.handle(copy);
    frontEnd.frame(raftline::GameApp::kFixedStep);
    EXPECT_FALSE(run.world().input().pointerWentDown()) << "the mouse copy of a touch";

    // A finger at the middle of the window: the middle of the column.
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 3;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.5f;
    frontEnd.handle(finger);
    frontEnd.frame(raftline::GameApp::kFixedStep);
    EXPECT_TRUE(run.world().input().pointerWentDown());
    const engine::Vec2 expected = render::windowToGame(size * 0.5f, size, window.framebufferSize(), v);
    EXPECT_EQ(run.world().input().pointerPosition(), expected);
    finger.type = SDL_FINGERUP;
    frontEnd.handle(finger);
    frontEnd.frame(raftline::GameApp::kFixedStep);
    EXPECT_TRUE(run.world().input().pointerWentUp());
}

// The settings panel opened with the gear, and Escape pressed on the keyboard.
TEST(DesktopFrontEnd, EscapeClosesTheSettingsPanel) {
    RAFTLINE_REQUIRE_GL();
    DesktopOnLevel1 desktop;
    ASSERT_TRUE(desktop.rendererReady) << desktop.why;
    testing_support::GameRun& run = desktop.run;
    run.untilPlayable();
    engine::GameObject* settings = testing_support::findNamed(run.world(), "Settings");
    ASSERT_NE(settings, nullptr);
    auto& panel = *settings->getComponent<raftline::SettingsPanel>();
    panel.Open();
    desktop.frontEnd.frame(raftline::GameApp::kFixedStep);
    ASSERT_TRUE(panel.isOpen());
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    desktop.frontEnd.handle(key);
    desktop.frontEnd.frame(raftline::GameApp::kFixedStep);
    EXPECT_FALSE(panel.isOpen());
    EXPECT_FALSE(run.world().paused());
}

// Width and height from a PNG's header, or {0, 0} when the file is no PNG.
std::pair<int, int> pngSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 24> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!in || !std::equal(signature, signature + 8, head.begin())) return {0, 0};
    auto be32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
    return {be32(16), be32(20)};
}

TEST(ScreenshotCommand, WritesAPngOfTheRequestedSizeAtTheRequestedMoment) {
    RAFTLINE_REQUIRE_GL();
    const testing_support::TempFolder dir("screenshot-test");
    const auto file = dir / "level.png";
    const RunResult r = runGame("--screenshot " + file.string() + " --at 2.5 --size 270x480 --level 1 --data-dir " +
                                dir.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(pngSize(file), std::make_pair(270, 480));
    // A level, not a blank frame: compressed, a flat picture would be tiny.
    EXPECT_GT(std::filesystem::file_size(file), 20000u);
}

// Runs one screenshot command at 270 x 480 in a fresh data folder of its own
// and returns the PNG's bytes; `output` receives what the game printed.
std::string screenshotBytes(const std::string& name, const std::string& args, std::string* output = nullptr) {
    const testing_support::TempFolder dir("screenshot-" + name);
    const auto file = dir / "shot.png";
    const RunResult r = runGame("--screenshot " + file.string() + " --size 270x480 " + args + " --data-dir " +
                                (dir / "data").string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    if (output) *output = r.output;
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The README's pictures must come out the same for anyone who runs their
// commands: nothing in a frame may depend on memory addresses or wall time.
TEST(ScreenshotCommand, TheSameCommandGivesTheSamePictureInEveryProcess) {
    RAFTLINE_REQUIRE_GL();
    const std::string boarding = "--at 3.2 --level 3 --autoplay --seed 1";
    const std::string first = screenshotBytes("repeat-0", boarding);
    const std::string second = screenshotBytes("repeat-1", boarding);
    ASSERT_GT(first.size(), 20000u);
    EXPECT_TRUE(first == second) << "two runs of one screenshot command differ";
}

// Level 1 is won at about 4.7 s; the autoplayer then has no level left to
// play. The pictures at 6 s and 9 s must still be of those moments (the win
// screen fading in), not both of the frame where the autoplayer finished.
TEST(ScreenshotCommand, TheMomentIsHonouredAfterTheAutoplayerHasFinished) {
    RAFTLINE_REQUIRE_GL();
    std::string output;
    const std::string atSix = screenshotBytes("won-6", "--at 6 --level 1 --autoplay --seed 1", &output);
    ASSERT_NE(output.find("\"result\":\"won\""), std::string::npos) << output;
    const std::string atNine = screenshotBytes("won-9", "--at 9 --level 1 --autoplay --seed 1");
    ASSERT_GT(atSix.size(), 20000u);
    EXPECT_FALSE(atSix == atNine) << "the frame at 9 s repeats the one at 6 s";
}

TEST(ScreenshotCommand, OptionsAreCheckedAndMistakesExitWithCodeTwo) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
    };
    const Case cases[] = {
        {{"--screenshot", "a.png", "--at", "3"}, true},
        {{"--screenshot", "a.png", "--at", "3", "--size", "720x1280"}, true},
        {{"--size", "800x600"}, true},
        {{"--screenshot", "a.png"}, false},  // a moment is needed
        {{"--at", "3"}, false},              // and a file
        {{"--screenshot", "a.png", "--at", "-1"}, false},
        {{"--size", "800"}, false},
        {{"--size", "800x600x2"}, false},
        {{"--size", "4x4"}, false},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"raftline"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(::testing::PrintToString(c.args));
        raftline::Options o;
        const raftline::ParseResult r = raftline::parseOptions(static_cast<int>(argv.size()), argv.data(), o);
        EXPECT_EQ(r.proceed, c.ok) << r.message;
        if (!c.ok) {
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_EQ(std::count(r.message.begin(), r.message.end(), '\n'), 1) << r.message;
        }
    }
    raftline::Options o;
    const char* argv[] = {"raftline", "--screenshot", "a.png", "--at", "2.5", "--size", "720x1280"};
    ASSERT_TRUE(raftline::parseOptions(7, argv, o).proceed);
    EXPECT_EQ(o.screenshot, "a.png");
    EXPECT_DOUBLE_EQ(o.screenshotAt, 2.5);
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1280);
}

TEST(ScreenshotCommand, WithoutADisplayTheGamePlaysItselfAndSaysSoOnce) {
    const testing_support::TempFolder dir("nodisplay-test");
    // The game's own environment, with every sign of a display taken away.
    const testing_support::RunResult run = testing_support::runShell("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                                                                     std::string(RAFTLINE_BINARY) +
                                                                     " --seed 1 --level 1 --levels 2 --data-dir " + dir.string());
    const std::string& output = run.output;
    ASSERT_EQ(run.exitCode, 0) << output;
    int noDisplayLines = 0, summaries = 0;
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = output.find('\n', start);
        const std::string line = output.substr(start, end - start);
        noDisplayLines += line.find("no display") != std::string::npos;
        summaries += line.find("\"event\":\"summary\"") != std::string::npos;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    EXPECT_EQ(noDisplayLines, 1) << output;
    EXPECT_EQ(summaries, 2) << output;
}

// Started with no display by accident (over ssh, say), the game plays its demo
// in memory: the player's folder, stored level and analytics stay as they were.
TEST(ScreenshotCommand, WithoutADisplayOrDataFolderThePlayersFolderIsLeftAsItWas) {
    const testing_support::TempFolder home("nodisplay-home");
    // SDL's preference folder, under XDG_DATA_HOME.
    const std::filesystem::path folder = home.path() / "Raftline" / "Raftline";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "settings.txt") << "Level=57\n";
    std::ofstream(folder / "settings.txt.tmp") << "Level=5";  // what a save cut short leaves
    const auto listing = [&folder] {
        std::string all;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::ifstream in(entry.path());
            all += entry.path().filename().string() + ":" + std::string(std::istreambuf_iterator<char>(in), {}) + "\n";
        }
        return all;
    };
    const std::string before = listing();
    const testing_support::RunResult run = testing_support::runShell(
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_DATA_HOME=" + home.string() + " HOME=" + home.string() + " " +
        std::string(RAFTLINE_BINARY) + " --seed 1 --level 3 --levels 2");
    const std::string& output = run.output;
    ASSERT_EQ(run.exitCode, 0) << output;
    EXPECT_NE(output.find("in memory"), std::string::npos) << output;
    EXPECT_NE(output.find("\"level\":3,"), std::string::npos) << "the demo plays the level asked for: " << output;
    EXPECT_NE(output.find("\"level\":4,"), std::string::npos) << "and moves on in memory: " << output;
    EXPECT_EQ(listing(), before);
}

}  // namespace

// The frame rate: the game's target held to the display's refresh (60 Hz when
// it does not say), never above 300.
TEST(DesktopFramePacing, TheGamesTargetIsHeldToTheDisplaysRefreshAndNeverAbove300) {
    struct Case {
        int gameTarget, refresh, expected;
    };
    const Case cases[] = {
        {300, 60, 60}, {300, 144, 144}, {300, 0, 60},    {30, 144, 30}, {0, 0, 60},
        {0, 120, 120}, {-5, 75, 75},    {300, 360, 300}, {1000, 0, 60}, {0, 500, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("target " + std::to_string(c.gameTarget) + ", refresh " + std::to_string(c.refresh));
        EXPECT_EQ(raftline::desktop::framesPerSecond(c.gameTarget, c.refresh), c.expected);
    }
}

// A hidden or minimised window is not drawn to, while the game goes on; shown
// again, it is drawn at once.
TEST(DesktopFrontEnd, AHiddenWindowIsNotDrawnWhileTheGameGoesOn) {
    RAFTLINE_REQUIRE_GL();
    DesktopOnLevel1 desktop;
    ASSERT_TRUE(desktop.rendererReady) << desktop.why;
    raftline::desktop::GlWindow& window = desktop.window;
    testing_support::GameRun& run = desktop.run;
    raftline::desktop::FrontEnd& frontEnd = desktop.frontEnd;
    frontEnd.frame(raftline::GameApp::kFixedStep);
    ASSERT_EQ(frontEnd.framesPresented(), 1);

    SDL_HideWindow(window.handle());
    const double before = run.world().time();
    for (int i = 0; i < 10; ++i) frontEnd.frame(raftline::GameApp::kFixedStep);
    EXPECT_EQ(frontEnd.framesPresented(), 1);
    EXPECT_NEAR(run.world().time() - before, 10 * raftline::GameApp::kFixedStep, 1e-4);

    SDL_ShowWindow(window.handle());
    frontEnd.frame(raftline::GameApp::kFixedStep);
    EXPECT_EQ(frontEnd.framesPresented(), 2);
}

// Level 1 waiting for its first tap: only the rest rate's frames are drawn,
// and the pointer moving draws the very next frame.
TEST(DesktopFrontEnd, AtRestOnlyAFewFramesASecondAreDrawnAndThePointerDrawsAtOnce) {
    RAFTLINE_REQUIRE_GL();
    DesktopOnLevel1 desktop;
    ASSERT_TRUE(desktop.rendererReady) << desktop.why;
    testing_support::GameRun& run = desktop.run;
    raftline::desktop::FrontEnd& frontEnd = desktop.frontEnd;
    run.untilLevelLoaded();
    run.runFor(4.0);  // the intro is over and the queue stands
    ASSERT_EQ(run.world().tweens().activeCount(), 0);

    for (int i = 0; i < 60; ++i) frontEnd.frame(raftline::GameApp::kFixedStep);
    ASSERT_TRUE(frontEnd.pacing().resting());
    const std::int64_t before = frontEnd.framesPresented();
    for (int i = 0; i < 60; ++i) frontEnd.frame(raftline::GameApp::kFixedStep);
    EXPECT_NEAR(static_cast<double>(frontEnd.framesPresented() - before), raftline::RestPacing::kRestFramesPerSecond, 1.0);

    // Just after a rest frame, so only the pointer can make the next one drawn.
    for (std::int64_t drawn = frontEnd.framesPresented(); frontEnd.framesPresented() == drawn;) {
        frontEnd.frame(raftline::GameApp::kFixedStep);
    }
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.which = 0;
    motion.motion.x = 200;
    motion.motion.y = 300;
    frontEnd.handle(motion);
    const std::int64_t beforeMotion = frontEnd.framesPresented();
    frontEnd.frame(raftline::GameApp::kFixedStep);
    EXPECT_EQ(frontEnd.framesPresented(), beforeMotion + 1);
    EXPECT_FALSE(frontEnd.pacing().resting());
}
