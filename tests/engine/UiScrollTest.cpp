// UiScrollTest.cpp: a scroll area under scripted drags and wheel notches, and the clicks a drag must not make.
#include "engine/core/FrameStep.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneLibrary.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollArea.h"
#include "engine/world/RunningWorld.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/UiComponents.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using engine::Vec2;

// A window 400 high in the middle of a 540 x 960 canvas, with a button in it;
// its content is set 1,000 high, so it scrolls 600.
const char* kListScene = R"({"scene": "List", "objects": [
    {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [540, 960]}], "children": [
        {"name": "Window", "components": [
            {"type": "RectTransform", "sizeDelta": [400, 400]}, {"type": "Image"}, {"type": "Mask"},
            {"type": "ScrollArea", "wheelStep": 50}],
         "children": [{"name": "Row", "components": [
            {"type": "RectTransform", "sizeDelta": [300, 100]}, {"type": "Image"}, {"type": "Button"}]}]}]}]})";

struct ListFixture {
    engine::ComponentRegistry registry;
    engine::SceneLibrary library{registry};
    engine::RunningWorld world;
    engine::ScriptedInput script;
    engine::ScrollArea* area = nullptr;
    engine::Button* row = nullptr;

    explicit ListFixture(Vec2 screen = {540.0f, 960.0f}) {
        engine::registerUiComponents(registry);
        std::string error;
        const bool loaded = library.load({{"build.json", R"({"scenes": ["List"]})"}, {"List.scene.json", kListScene}}, error);
        EXPECT_TRUE(loaded) << error;
        world.input().setScreenSize(screen);
        world.setSceneList(library.sceneList());
        EXPECT_TRUE(world.loadSceneNow(0));
        world.input().setSource(&script);
        engine::GameObject& window = *world.activeScene()->root(1)->child(0);
        area = window.getComponent<engine::ScrollArea>();
        row = window.child(0)->getComponent<engine::Button>();
        world.frame(engine::kFixedStep);
        area->setContentHeight(1000.0);
    }
    void runTo(std::int64_t frame) {
        while (world.frameCount() < frame) world.frame(engine::kFixedStep);
    }
};

}  // namespace

// A finger that moves past the slop drags the content with it (up carries it
// up, further down the list), clamped to the content; the press it began as
// clicks nothing. A press that barely moves is a tap and clicks.
TEST(ScrollArea, ADragScrollsWithTheFingerAndClicksNothingWhileATapStillClicks) {
    ListFixture list;
    EXPECT_DOUBLE_EQ(list.area->range(), 600.0);
    const std::int64_t f = list.world.frameCount();
    list.script.press(f + 1, {270.0f, 480.0f});
    list.script.move(f + 2, {270.0f, 486.0f});
    list.script.move(f + 3, {270.0f, 600.0f});
    list.script.move(f + 4, {270.0f, 520.0f});
    list.script.release(f + 5, {270.0f, 520.0f});  // back over the button it began on
    list.runTo(f + 5);
    EXPECT_DOUBLE_EQ(list.area->offset(), 40.0);
    EXPECT_EQ(list.row->clickCount(), 0) << "a drag is no tap";
    EXPECT_FALSE(list.area->dragging());

    list.script.press(f + 10, {270.0f, 400.0f});
    list.script.move(f + 11, {270.0f, 2000.0f});
    list.script.release(f + 12, {270.0f, 2000.0f});
    list.runTo(f + 12);
    EXPECT_DOUBLE_EQ(list.area->offset(), 600.0) << "no further than the content's end";

    list.script.tap(f + 20, {270.0f, 480.0f});
    list.script.move(f + 21, {275.0f, 485.0f});
    list.runTo(f + 22);
    EXPECT_EQ(list.row->clickCount(), 1);
    EXPECT_DOUBLE_EQ(list.area->offset(), 600.0);
}

// A notch away from the player scrolls back towards the top, one towards the
// player on down; only over the window, and within the content.
TEST(ScrollArea, WheelNotchesScrollByTheStepOverTheWindowOnly) {
    ListFixture list;
    const std::int64_t f = list.world.frameCount();
    list.script.move(f + 1, {270.0f, 480.0f});
    list.script.wheel(f + 1, -3.0f);
    list.runTo(f + 1);
    EXPECT_DOUBLE_EQ(list.area->offset(), 150.0);
    list.script.wheel(f + 2, 1.5f);
    list.runTo(f + 2);
    EXPECT_DOUBLE_EQ(list.area->offset(), 75.0);
    list.script.wheel(f + 3, 9.0f);
    list.runTo(f + 3);
    EXPECT_DOUBLE_EQ(list.area->offset(), 0.0);
    list.script.move(f + 4, {20.0f, 20.0f});
    list.script.wheel(f + 4, -2.0f);
    list.runTo(f + 4);
    EXPECT_DOUBLE_EQ(list.area->offset(), 0.0) << "a wheel turned outside the window scrolls nothing";
}

// On a screen twice the reference size a drag of 200 pixels is 100 canvas units.
TEST(ScrollArea, ADragIsMeasuredInCanvasUnits) {
    ListFixture list({1080.0f, 1920.0f});
    const std::int64_t f = list.world.frameCount();
    list.script.press(f + 1, {540.0f, 960.0f});
    list.script.move(f + 2, {540.0f, 1160.0f});
    list.script.release(f + 3, {540.0f, 1160.0f});
    list.runTo(f + 3);
    EXPECT_DOUBLE_EQ(list.area->offset(), 100.0);
}
