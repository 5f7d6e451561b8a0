// UiControlsTest.cpp: clicks and text entry driven by scripted input, and the stencil materials of masked images.
#include "engine/core/FrameStep.h"
#include "engine/world/RunningWorld.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneLibrary.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/UiComponents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Vec2;

// What the bound actions reach.
struct Menu : engine::Component {
    // Counts calls instead of setting a flag, so a click that ran the action twice would also be
    // noticed.
    int replays = 0;
    std::vector<std::string> levels;
    void Replay() { ++replays; }
    void Jump(const std::string& level) { levels.push_back(level); }
};

// A replay button in the middle, a level field near the top, a banner over
// the button's right half, and the dev label the field shows its text in.
const char* kMenuScene = R"({"scene": "Menu", "objects": [
    {"name": "Game", "id": "game", "components": [{"type": "Menu"}]},
    {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [540, 960]}], "children": [
        {"name": "Replay", "components": [
            {"type": "RectTransform", "sizeDelta": [200, 80]},
            {"type": "Image", "color": [0.2, 0.6, 1.0, 1.0]},
            {"type": "Button", "onClick": {"target": "#game", "call": "Menu.Replay"}}],
         "children": [{"name": "Caption", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "Text", "text": "Replay"}]}]},
        {"name": "Banner", "id": "banner", "components": [
            {"type": "RectTransform", "anchoredPosition": [75, 0], "sizeDelta": [50, 80]},
            {"type": "Image", "color": [1, 1, 1, 0.5]}]},
        {"name": "Level", "components": [
            {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "anchoredPosition": [0, -100], "sizeDelta": [300, 60]},
            {"type": "Image"},
            {"type": "TextField", "characterLimit": 3, "textComponent": "#levelText",
             "onSubmit": {"target": "#game", "call": "Menu.Jump"}}],
         "children": [{"name": "LevelText", "id": "levelText", "components": [
            {"type": "RectTransform"}, {"type": "Text", "raycastTarget": false}]}]}]}]})";

// Loads the menu scene from memory and feeds it scripted input. The library keeps using the
// registry, so the registry is declared before it. Tests schedule input by frame number and then
// call runTo to let the world reach that frame.
struct MenuFixture {
    engine::ComponentRegistry registry;
    engine::SceneLibrary library{registry};
    engine::RunningWorld world;
    engine::ScriptedInput script;
    Menu* menu = nullptr;

    MenuFixture() {
        engine::registerUiComponents(registry);
        // These names are what the scene text refers to, as in "Menu.Replay", and they must be
        // registered before the library loads the scene.
        registry.add<Menu>("Menu").method("Replay", &Menu::Replay).method("Jump", &Menu::Jump);
        std::string error;
        const bool loaded = library.load({{"build.json", R"({"scenes": ["Menu"]})"}, {"Menu.scene.json", kMenuScene}}, error);
        EXPECT_TRUE(loaded) << error;
        world.setSceneList(library.sceneList());
        EXPECT_TRUE(world.loadSceneNow(0));
        world.input().setSource(&script);
        // Root objects follow their order in the scene text: 0 is the game object, 1 the event
        // system and 2 the canvas.
        menu = world.activeScene()->root(0)->getComponent<Menu>();
    }

    // Takes an absolute frame number, not a count. Input scripted for frame 9 has been handled
    // once runTo(9) returns, and a number already reached does nothing.
    void runTo(std::int64_t frame) {
        while (world.frameCount() < frame) world.frame(engine::kFixedStep);
    }
};

// On the canvas of 540 by 960 units, the button is centred at 270, 480 and spans x from 170 to
// 370. The banner's centre is 75 further right, so it covers x from 320 to 370, and this point
// stays clear of it.
const Vec2 kButton{270.0f, 480.0f};  // the button's left half; the banner covers its right half
const Vec2 kBanner{330.0f, 480.0f};
// The field is anchored to the top edge and moved down by 100, which puts its centre at 960 - 100
// = 860.
const Vec2 kField{270.0f, 860.0f};
const Vec2 kEmpty{270.0f, 100.0f};

}  // namespace

TEST(UiControls, PressAndReleaseOverAButtonRunItsBoundAction) {
    struct Case {
        const char* what;
        Vec2 press, release;
        int replays;
    };
    // A click on the caption counts for the button, its parent. The banner is a later sibling of
    // the button and takes the click itself, so nothing runs.
    const Case cases[] = {
        {"a tap on the button", kButton, kButton, 1},
        {"a tap on its caption", kButton + Vec2(-60, 0), kButton + Vec2(-60, 0), 1},
        {"pressed on it, released off it", kButton, kEmpty, 0},
        {"pressed off it, released on it", kEmpty, kButton, 0},
        {"a tap on the banner that covers it", kBanner, kBanner, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case keeps the replay count from carrying over.
        MenuFixture f;
        f.script.press(2, c.press);
        f.script.release(4, c.release);
        // Stops between the press at frame 2 and the release at frame 4, showing that a press
        // alone does not run the action.
        f.runTo(3);
        EXPECT_EQ(f.menu->replays, 0) << "nothing before the release";
        f.runTo(5);
        EXPECT_EQ(f.menu->replays, c.replays);
    }
}

TEST(UiControls, ImageThatTakesNoPointerEventsLetsTheClickThrough) {
    MenuFixture f;
    // Child 1 of the canvas is the banner. The tap is at the very point where the banner blocks it
    // in the test above.
    f.world.activeScene()->root(2)->child(1)->getComponent<engine::Image>()->setRaycastTarget(false);
    f.script.tap(2, kBanner);
    f.runTo(4);
    EXPECT_EQ(f.menu->replays, 1);
}

TEST(UiControls, NonInteractableButtonIgnoresClicks) {
    MenuFixture f;
    // The tap below would run the action on an interactable button, so the zero comes from this
    // setting alone.
    f.world.activeScene()->root(2)->child(0)->getComponent<engine::Button>()->setInteractable(false);
    f.script.tap(2, kButton);
    f.runTo(4);
    EXPECT_EQ(f.menu->replays, 0);
}

TEST(UiControls, FocusedTextFieldTakesTypingAndSubmitsOnEnter) {
    MenuFixture f;
    auto* field = f.world.activeScene()->root(2)->child(2)->getComponent<engine::TextField>();
    auto* label = f.world.activeScene()->root(2)->child(2)->child(0)->getComponent<engine::Text>();
    // Typed before any field is focused, so the 7 must not appear in the text later on.
    f.script.type(2, "7");  // nothing has focus yet
    f.script.tap(3, kField);
    f.script.type(5, "1");
    f.script.type(6, "9x");
    // Removes the x, taking the text from "19x" back to "19".
    f.script.key(7, engine::Key::Backspace);
    // With two characters present only the 8 still fits; a and b are dropped, which leaves "198".
    f.script.type(8, "8ab");  // the limit is three characters
    f.script.key(9, engine::Key::Enter);
    f.runTo(8);
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(field->text(), "198");
    EXPECT_EQ(label->text(), "198");
    // Typing alone does not call the bound action; it waits for the Enter key in frame 9.
    EXPECT_TRUE(f.menu->levels.empty());
    f.runTo(9);
    EXPECT_EQ(f.menu->levels, std::vector<std::string>{"198"});
    // Submitting also gives up the focus, and that is why the 5 typed next is ignored.
    EXPECT_FALSE(field->isFocused());
    f.script.type(10, "5");
    f.runTo(10);
    EXPECT_EQ(field->text(), "198") << "typing after the submit goes nowhere";
}

TEST(UiControls, PressElsewhereTakesTheFocusAway) {
    MenuFixture f;
    auto* field = f.world.activeScene()->root(2)->child(2)->getComponent<engine::TextField>();
    f.script.tap(2, kField);
    f.script.tap(4, kEmpty);
    f.script.type(6, "3");
    // Stops before the second tap at frame 4, to prove that the field had the focus which that tap
    // then takes away.
    f.runTo(3);
    EXPECT_TRUE(field->isFocused());
    f.runTo(6);
    EXPECT_FALSE(field->isFocused());
    // The 3 typed at frame 6 found no focused field.
    EXPECT_EQ(field->text(), "");
}

TEST(UiControls, FocusedFieldThatGoesAwayLeavesNoDanglingFocus) {
    MenuFixture f;
    engine::GameObject* level = f.world.activeScene()->root(2)->child(2);
    f.script.tap(2, kField);
    f.script.type(5, "4");
    f.runTo(3);
    // Removes only the component, while it has the focus and before the typing scripted for frame
    // 5 arrives; its game object stays.
    level->removeComponent(*level->getComponent<engine::TextField>());
    f.runTo(6);  // must not touch the removed field
    auto* events = engine::EventSystem::current(f.world);
    // Without an event system the check on the focus below would have nothing to ask.
    ASSERT_TRUE(events);
    EXPECT_EQ(events->focused(), nullptr);
}

// --- masked drawing ---

namespace {

// An image drawn only outside the mask it lies in: the stencil test turned around.
struct CutOut : engine::Image {
    // Works on a copy and replaces only the comparison, so the reference and read mask that came
    // with the base material remain in force.
    engine::Material materialForRendering(const engine::Material& base) const override {
        engine::Material m = base;
        m.setInt(engine::stencil::kComp, engine::stencil::kNotEqual);
        return m;
    }
};

// Builds the chain canvas, outer mask, inner mask. The members must keep this order, since each
// object is created as a child of the one declared before it.
struct MaskedOverlay {
    engine::RunningWorld world;
    engine::GameObject& canvas = world.createObject("Canvas");
    engine::GameObject& outer = world.createObject("Outer", &canvas);
    engine::GameObject& inner = world.createObject("Inner", &outer);
    MaskedOverlay() {
        canvas.addComponent<engine::Canvas>();
        for (engine::GameObject* o : {&outer, &inner}) {
            o->addComponent<engine::RectTransform>();
            o->addComponent<engine::Image>();
            o->addComponent<engine::Mask>();
        }
    }
    // Puts a new image under the given parent, which decides the masks it lies in. The cut-out is
    // returned as a plain Image, so tests reach its changed material through the virtual function.
    engine::Image& image(engine::GameObject& parent, bool cutOut = false) {
        engine::GameObject& o = world.createObject("Image", &parent);
        o.addComponent<engine::RectTransform>();
        if (cutOut) return o.addComponent<CutOut>();
        return o.addComponent<engine::Image>();
    }
};

}  // namespace

TEST(UiMasking, StencilSettingsFollowTheMasksAnImageLiesIn) {
    MaskedOverlay m;
    struct Expect {
        const char* what;
        engine::Material material;
        int ref, comp, op, readMask;
    };
    engine::Image& loose = m.image(m.canvas);
    engine::Image& once = m.image(m.outer);
    engine::Image& twice = m.image(m.inner);
    engine::Image& unmasked = m.image(m.outer);
    // It lies under the outer mask like the image called once, so any difference between the two
    // comes from this setting.
    unmasked.setMaskable(false);
    using namespace engine::stencil;
    // Each mask level has its own bit, 1 for the outer and 2 for the inner. Content compares
    // against all the bits of its masks, so two levels give 1 + 2 = 3 as both reference and read
    // mask. The inner mask writes 3 but reads only bit 1, because its own bit is not yet set when
    // it is drawn.
    const Expect expectations[] = {
        {"an image in no mask", loose.renderMaterial(), 0, kAlways, kKeep, 255},
        {"the outer mask's own image writes bit one", m.outer.getComponent<engine::Image>()->renderMaterial(), 1, kAlways,
         kReplace, 255},
        {"the inner mask writes bit two where bit one is set", m.inner.getComponent<engine::Image>()->renderMaterial(), 3, kEqual,
         kReplace, 1},
        {"an image in one mask", once.renderMaterial(), 1, kEqual, kKeep, 1},
        {"an image in two masks", twice.renderMaterial(), 3, kEqual, kKeep, 3},
        {"an unmaskable image ignores the mask", unmasked.renderMaterial(), 0, kAlways, kKeep, 255},
    };
    for (const Expect& e : expectations) {
        SCOPED_TRACE(e.what);
        EXPECT_EQ(e.material.getInt(kRef), e.ref);
        EXPECT_EQ(e.material.getInt(kComp), e.comp);
        EXPECT_EQ(e.material.getInt(kOp), e.op);
        EXPECT_EQ(e.material.getInt(kReadMask), e.readMask);
    }
    EXPECT_EQ(m.outer.getComponent<engine::Mask>()->stencilReference(), 1);
    // A mask reports the combined bits down to its own level, so the inner one gives 3 and not 2.
    EXPECT_EQ(m.inner.getComponent<engine::Mask>()->stencilReference(), 3);
}

TEST(UiMasking, DerivedImageTurnsTheComparisonAroundAndKeepsTheMasksReference) {
    MaskedOverlay m;
    engine::Image& plain = m.image(m.outer);
    // A sibling of the plain image under the same mask, so both start from the same stencil
    // settings and only the override separates them.
    engine::Image& cutOut = m.image(m.outer, true);
    const engine::Material drawn = cutOut.renderMaterial();
    EXPECT_EQ(drawn.getInt(engine::stencil::kComp), engine::stencil::kNotEqual);
    EXPECT_EQ(drawn.getInt(engine::stencil::kRef), 1);
    EXPECT_EQ(drawn.getInt(engine::stencil::kReadMask), 1);
    EXPECT_EQ(plain.renderMaterial().getInt(engine::stencil::kComp), engine::stencil::kEqual) << "the copy is the cut-out's own";
}

TEST(UiMasking, HiddenMaskGraphicWritesNoColorAndDisabledMaskMasksNothing) {
    MaskedOverlay m;
    engine::Image& content = m.image(m.outer);
    m.outer.getComponent<engine::Mask>()->setShowMaskGraphic(false);
    // A colour mask of 0 turns off every colour channel.
    EXPECT_EQ(m.outer.getComponent<engine::Image>()->renderMaterial().getInt(engine::stencil::kColorMask), 0);
    m.outer.getComponent<engine::Mask>()->setEnabled(false);
    // The outer mask was the only one around this image, so its comparison falls back to the
    // unmasked setting.
    EXPECT_EQ(content.renderMaterial().getInt(engine::stencil::kComp), engine::stencil::kAlways);
    // Levels are counted over enabled masks only, so the inner mask's reference drops from 3 to 1.
    EXPECT_EQ(m.inner.getComponent<engine::Mask>()->stencilReference(), 1) << "the inner mask is now the outermost";
}
