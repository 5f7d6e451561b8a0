// UiPointerTest.cpp: which element the pointer is over, and anchored layout on several screens.
#include "engine/core/FrameStep.h"
#include "engine/world/RunningWorld.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::Vec2;
using engine::Vec3;

// Checks which UI element lies under a screen point and where anchored rectangles end up. The
// fixture below builds a world with one canvas and one event system, and the tests add images to
// it, change something, then ask. Hits are asked in two ways: by moving the pointer and running a
// frame, or by handing a point straight to the event system with no frame between. Layout is read
// back as world positions, which are screen pixels with y growing upwards. Most hit tests share
// the default 540 x 960 screen, because their points are fixed for it.
struct Overlay {
    engine::RunningWorld world;
    engine::GameObject* canvasObject = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::EventSystem* events = nullptr;

    // The screen size goes in before the canvas exists, so the canvas never sees another size
    // unless a test changes it later.
    explicit Overlay(const Vec2& screen = {540.0f, 960.0f}) {
        world.input().setScreenSize(screen);
        canvasObject = &world.createObject("Canvas");
        canvas = &canvasObject->addComponent<engine::Canvas>();
        events = &world.createObject("EventSystem").addComponent<engine::EventSystem>();
    }

    // A null parent means the canvas object, so an element made without one still lies under a
    // canvas. The Image added at the end is what can be hit; the rectangle only places it.
    engine::GameObject& element(const std::string& name, engine::GameObject* parent, const Vec2& anchorMin, const Vec2& anchorMax,
                                const Vec2& pivot, const Vec2& position, const Vec2& sizeDelta) {
        engine::GameObject& o = world.createObject(name, parent ? parent : canvasObject);
        auto& rect = o.addComponent<engine::RectTransform>();
        rect.setAnchors(anchorMin, anchorMax);
        rect.setPivot(pivot);
        rect.setSizeDelta(sizeDelta);
        rect.setAnchoredPosition(position);
        o.addComponent<engine::Image>();
        return o;
    }

    // A 100 x 100 image centred on the screen.
    engine::GameObject& centred(const std::string& name, engine::GameObject* parent = nullptr) {
        // With anchors and pivot all at one half and no offset, the rectangle's middle falls on
        // its parent's middle. On the default screen it covers x 220 to 320 and y 430 to 530.
        return element(name, parent, Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(0.0f), Vec2(100.0f));
    }

    // Needed before isPointerOverElement, which takes no point and answers for the pointer: the
    // move is pushed first, then one frame runs to take it in. Queries that are given a point do
    // without this.
    void pointAt(const Vec2& p) {
        world.input().pushPointerMove(p);
        world.frame(engine::kFixedStep);
    }
};

struct OverCase {
    const char* what;
    // Runs on a fresh Overlay before the pointer is moved, so it may leave the scene in whatever
    // state the case is about.
    std::function<void(Overlay&)> build;
    Vec2 pointer;
    bool over;
};

// Half of the default 540 x 960. An Overlay made for another screen has its middle elsewhere, so
// this point suits only the default one.
const Vec2 kCentre{270.0f, 480.0f};

// The single image covers 220 to 320 by 430 to 530. So (220.5, 529.5) is half a pixel inside its
// top left corner, and x = 219 is one pixel past its left edge.
const OverCase kOverCases[] = {
    {"over an image", [](Overlay& o) { o.centred("Panel"); }, kCentre, true},
    {"just inside its corner", [](Overlay& o) { o.centred("Panel"); }, {220.5f, 529.5f}, true},
    {"just outside it", [](Overlay& o) { o.centred("Panel"); }, {219.0f, 480.0f}, false},
    {"over nothing", [](Overlay&) {}, kCentre, false},
    {"over an image that takes no pointer events",
     [](Overlay& o) { o.centred("Picture").getComponent<engine::Image>()->setRaycastTarget(false); }, kCentre, false},
    {"over a disabled image", [](Overlay& o) { o.centred("Panel").getComponent<engine::Image>()->setEnabled(false); }, kCentre,
     false},
    {"over an inactive image", [](Overlay& o) { o.centred("Panel").setActive(false); }, kCentre, false},
    {"over an image under an inactive parent",
     [](Overlay& o) {
         engine::GameObject& group = o.centred("Group");
         // The group's own image is taken out of the question, so only the panel could give a hit.
         // The case then shows that a child is hidden by its parent's state, though its own is
         // untouched.
         group.getComponent<engine::Image>()->setRaycastTarget(false);
         o.centred("Panel", &group);
         group.setActive(false);
     },
     kCentre, false},
    {"over an image whose canvas is disabled",
     [](Overlay& o) {
         o.centred("Panel");
         o.canvas->setEnabled(false);
     },
     kCentre, false},
    {"over a masked image outside its mask",
     [](Overlay& o) {
         // The window covers 250 to 290 by 460 to 500, and the content, centred in it, 220 to 320
         // by 430 to 530. The pointer at (260, 520) is inside the content but 20 above the window,
         // so only clipping by the mask can make the answer false.
         engine::GameObject& window = o.element("Window", nullptr, Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), {0, 0}, {40, 40});
         window.addComponent<engine::Mask>();
         o.centred("Content", &window);
     },
     {260.0f, 520.0f},
     false},
    {"over a masked image inside its mask",
     [](Overlay& o) {
         engine::GameObject& window = o.element("Window", nullptr, Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), {0, 0}, {40, 40});
         // The pointer is inside the window too, so its image would give a hit by itself. With
         // that switched off, the hit has to come from the content.
         window.getComponent<engine::Image>()->setRaycastTarget(false);
         window.addComponent<engine::Mask>();
         o.centred("Content", &window);
     },
     {275.0f, 485.0f},
     true},
    {"over an unmaskable image outside a mask",
     [](Overlay& o) {
         engine::GameObject& window = o.element("Window", nullptr, Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), {0, 0}, {40, 40});
         window.addComponent<engine::Mask>();
         // Same window, content and pointer as the clipped case above; this one setting turns the
         // answer from false to true.
         o.centred("Content", &window).getComponent<engine::Image>()->setMaskable(false);
     },
     {260.0f, 520.0f},
     true},
    {"over a text label",
     [](Overlay& o) {
         // Made by hand and not through element(), which would add an Image: that could take the
         // hit in place of the text.
         engine::GameObject& label = o.world.createObject("Label", o.canvasObject);
         // The pointer is 130 right of the screen's middle and 10 below it, within the half sizes
         // of 150 and 30 around that middle.
         label.addComponent<engine::RectTransform>().setSizeDelta({300.0f, 60.0f});
         label.addComponent<engine::Text>().setText("Level 5");
     },
     {400.0f, 470.0f},
     true},
};

}  // namespace

TEST(UiPointer, OverElementsThatTakePointerEventsOnly) {
    for (const OverCase& c : kOverCases) {
        SCOPED_TRACE(c.what);
        // A new overlay for each row, since a case may disable the canvas or leave objects behind
        // that would change the next answer.
        Overlay o;
        c.build(o);
        o.pointAt(c.pointer);
        EXPECT_EQ(o.events->isPointerOverElement(), c.over);
    }
}

TEST(UiPointer, TopmostElementIsTheOneDrawnLast) {
    Overlay o;
    // Both images cover the same square, so only the order in which they were added under the
    // canvas tells them apart.
    engine::GameObject& under = o.centred("Under");
    engine::GameObject& over = o.centred("Over");
    EXPECT_EQ(o.events->elementAt(kCentre), over.getComponent<engine::Graphic>());
    // A second canvas sorted above the first wins over anything on the first.
    engine::GameObject& popupCanvas = o.world.createObject("Popup");
    popupCanvas.addComponent<engine::Canvas>().setSortingOrder(5);
    engine::GameObject& popup = o.centred("Dialog", &popupCanvas);
    // Raised as well, but still below 5: it is the larger order that wins, not merely having one
    // set.
    o.canvas->setSortingOrder(1);
    const auto all = o.events->elementsAt(kCentre);
    // Stops the test on a wrong count, because the lines below index three entries.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], popup.getComponent<engine::Graphic>());
    EXPECT_EQ(all[1], over.getComponent<engine::Graphic>());
    EXPECT_EQ(all[2], under.getComponent<engine::Graphic>());
}

// The event system keeps what it found between queries: every change that can
// alter the answer must reach the next one.
TEST(UiPointer, EachChangeBetweenQueriesReachesTheNextAnswer) {
    Overlay o;
    engine::GameObject& panel = o.centred("Panel");
    engine::Image& image = *panel.getComponent<engine::Image>();
    // Asks anew at each call and runs no frame. A change must therefore take effect by itself, not
    // through an update in the next frame.
    auto top = [&] { return o.events->elementAt(kCentre); };
    // Besides checking the start, this first query gives the event system an answer to keep, which
    // the first change must then overturn.
    ASSERT_EQ(top(), &image);
    // The steps come in pairs, one hiding the image and one bringing it back, so each pair begins
    // with the image found. Reordering or dropping half a pair breaks the expectations after it.
    const struct {
        const char* what;
        std::function<void()> change;
        const engine::Graphic* expected;
    } steps[] = {
        {"image disabled", [&] { image.setEnabled(false); }, nullptr},
        {"image enabled", [&] { image.setEnabled(true); }, &image},
        {"canvas disabled", [&] { o.canvas->setEnabled(false); }, nullptr},
        {"canvas enabled", [&] { o.canvas->setEnabled(true); }, &image},
        {"panel deactivated", [&] { panel.setActive(false); }, nullptr},
        {"panel activated", [&] { panel.setActive(true); }, &image},
        {"no pointer events", [&] { image.setRaycastTarget(false); }, nullptr},
        {"pointer events again", [&] { image.setRaycastTarget(true); }, &image},
        {"moved off the point",
         [&] {
             // Moves the image to x 520 to 620, well clear of the queried x = 270.
             panel.getComponent<engine::RectTransform>()->setAnchoredPosition({300.0f, 0.0f});
         },
         nullptr},
        {"moved back",
         [&] {
             panel.getComponent<engine::RectTransform>()->setAnchoredPosition({0.0f, 0.0f});
         },
         &image},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(top(), step.expected);
    }
    // New elements, a canvas sorted higher and a removed graphic.
    engine::GameObject& cover = o.centred("Cover");
    EXPECT_EQ(top(), cover.getComponent<engine::Graphic>());
    engine::GameObject& popupCanvas = o.world.createObject("Popup");
    auto& popup = popupCanvas.addComponent<engine::Canvas>();
    popup.setSortingOrder(5);
    // Carries the panel from the first canvas to the one sorted at 5, so it now beats the cover
    // that hid it. The false keeps its local place, and it stays centred under the new canvas.
    panel.setParent(&popupCanvas, false);
    EXPECT_EQ(top(), &image);
    // The same two canvases with their order reversed: the panel has not moved, yet the cover is
    // on top again.
    popup.setSortingOrder(-5);
    EXPECT_EQ(top(), cover.getComponent<engine::Graphic>());
    // Only the graphic goes; the Cover object stays in the scene. The panel's image shows through
    // although its canvas is still the lower one.
    cover.removeComponent(*cover.getComponent<engine::Image>());
    EXPECT_EQ(top(), &image);
}

// The graphics are looked for only along the way down to a canvas: a canvas
// wherever it ends up, however it got there, must still be found, and what
// lies outside every canvas never.
TEST(UiPointer, CanvasesAnywhereInTheSceneAreFound) {
    struct Case {
        const char* what;
        std::function<engine::GameObject*(Overlay&, engine::GameObject& deep)> build;  // the element expected on top
    };
    // Each stage also holds a cluster of plain objects, the deepest of them `deep`.
    const Case cases[] = {
        {"a canvas added deep inside the cluster",
         [](Overlay& o, engine::GameObject& deep) {
             // The image is put under a plain object first, and that object becomes a canvas only
             // afterwards, three levels down in a cluster that had none.
             engine::GameObject& inner = o.world.createObject("Inner", &deep);
             engine::GameObject& image = o.centred("Badge", &inner);
             inner.addComponent<engine::Canvas>().setSortingOrder(3);
             return &image;
         }},
        {"a canvas moved into the cluster",
         [](Overlay& o, engine::GameObject& deep) {
             engine::GameObject& popup = o.world.createObject("Popup");
             popup.addComponent<engine::Canvas>().setSortingOrder(3);
             engine::GameObject& image = o.centred("Badge", &popup);
             o.pointAt(kCentre);  // the canvas was seen where it was first
             popup.setParent(&deep, false);
             return &image;
         }},
        {"an image moved out of every canvas into the cluster",
         [](Overlay& o, engine::GameObject& deep) {
             // Stray is added after Backdrop and so is on top at the first query. Once it has left
             // the canvas it must no longer be found, and Backdrop, now the first child, is what
             // remains.
             o.centred("Backdrop");
             engine::GameObject& stray = o.centred("Stray");
             o.pointAt(kCentre);
             stray.setParent(&deep, false);
             return o.canvasObject->child(0);
         }},
        {"a canvas whose subtree was inactive when it was added",
         [](Overlay& o, engine::GameObject& deep) {
             // The query made while the subtree is inactive cannot find this canvas. Activating it
             // must be enough to have it found, with no canvas added or moved at that moment.
             deep.setActive(false);
             deep.addComponent<engine::Canvas>().setSortingOrder(3);
             engine::GameObject& image = o.centred("Badge", &deep);
             o.pointAt(kCentre);
             deep.setActive(true);
             return &image;
         }},
        {"an image under a disabled canvas inside an enabled one in the cluster",
         [](Overlay& o, engine::GameObject& deep) {
             deep.addComponent<engine::Canvas>().setSortingOrder(3);
             engine::GameObject& inner = o.world.createObject("Inner", &deep);
             // The badge is still expected on top: its nearest canvas is disabled, but the enabled
             // one further up, sorted at 3, takes it in.
             inner.addComponent<engine::Canvas>().setEnabled(false);
             return &o.centred("Badge", &inner);
         }},
        {"the main canvas moved under the cluster, and the cluster's canvas removed",
         [](Overlay& o, engine::GameObject& deep) {
             // Gives the cluster a canvas that is there during the first query and gone by the
             // last. The panel must then be found through the main canvas alone, now nested below
             // plain objects.
             auto& extra = deep.addComponent<engine::Canvas>();
             engine::GameObject& panel = o.centred("Panel");
             o.pointAt(kCentre);
             o.canvasObject->setParent(&deep, false);
             deep.removeComponent(extra);
             return &panel;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Overlay o;
        engine::GameObject* deep = &o.world.createObject("Cluster");
        // Each round adds a plain sibling and goes one level further down, so `deep` ends as the
        // third Raft below Cluster. None of these objects has a canvas or a rectangle.
        for (int depth = 0; depth < 3; ++depth) {
            o.world.createObject("Plain", deep);
            deep = &o.world.createObject("Raft", deep);
        }
        engine::GameObject* expected = c.build(o, *deep);
        o.pointAt(kCentre);
        EXPECT_EQ(o.events->elementAt(kCentre), expected ? expected->getComponent<engine::Graphic>() : nullptr);
    }
}

// Doubling x about the centred pivot makes the panel cover x 170 to 370, so 360 hits, while y =
// 540 is above its top at 530. After the quarter turn the long side is upright, y 380 to 580: 570
// hits and x = 360 misses. No frame runs between a change and its query.
TEST(UiPointer, ScaledOrTurnedElementsAreHitWhereTheyAreDrawn) {
    Overlay o;
    engine::GameObject& panel = o.centred("Panel");
    panel.transform().setLocalScale({2.0f, 1.0f, 1.0f});
    EXPECT_TRUE(o.events->elementAt({270.0f + 90.0f, 480.0f}));
    EXPECT_FALSE(o.events->elementAt({270.0f, 480.0f + 60.0f}));
    panel.transform().setLocalEulerAngles({0.0f, 0.0f, 90.0f});  // now tall, not wide
    EXPECT_FALSE(o.events->elementAt({270.0f + 90.0f, 480.0f}));
    EXPECT_TRUE(o.events->elementAt({270.0f, 480.0f + 90.0f}));
}

// --- layout ---

struct Phone {
    const char* name;
    Vec2 size;
};
// The shapes differ on purpose for a scale matched by width. Against 1080 x 1920, the 768 x 1024
// screen gives 0.711 by width but 0.533 by height, and 1080 x 2400 gives 1 against 1.25.
const Phone kPhones[] = {
    {"540x960", {540, 960}}, {"1080x2400", {1080, 2400}}, {"1170x2532", {1170, 2532}}, {"768x1024", {768, 1024}}};

TEST(UiLayout, AnchoredElementsKeepTheirPlaceOnEveryPortraitScreen) {
    for (const Phone& phone : kPhones) {
        SCOPED_TRACE(phone.name);
        Overlay o(phone.size);
        o.canvas->setReferenceResolution({1080.0f, 1920.0f});  // matched by width
        // Brings the scale factor up to date at once, as no frame is run in this test.
        o.canvas->refreshLayout();
        const float scale = phone.size.x / 1080.0f;
        EXPECT_NEAR(o.canvas->scaleFactor(), scale, 1e-5f);
        // Anchors and pivot all at the top right corner, so the offset of -20 is the gap to the
        // screen's edges. On 540 x 960 the scale is 0.5: the right edge is at 530, the top at 950
        // and the left edge, 120 units in, at 480.
        engine::GameObject& pause = o.element("Pause", nullptr, {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 50});
        // Anchored to opposite corners with no size of its own, so it fills the screen exactly.
        engine::GameObject& backdrop = o.element("Backdrop", nullptr, {0, 0}, {1, 1}, Vec2(0.5f), {0, 0}, {0, 0});
        // Stretched along the bottom edge: a size of -40 on a stretched axis means 40 units less
        // than the parent. On 540 x 960 it is 520 pixels wide and begins 15 above the bottom.
        engine::GameObject& footer = o.element("Footer", nullptr, {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {-40, 80});
        const auto* pauseRect = pause.getComponent<engine::RectTransform>();
        const Vec3 topRight = pauseRect->worldPointAt({1, 1});
        EXPECT_NEAR(topRight.x, phone.size.x - 20.0f * scale, 1e-2f);
        EXPECT_NEAR(topRight.y, phone.size.y - 20.0f * scale, 1e-2f);
        EXPECT_NEAR(pauseRect->worldPointAt({0, 0}).x, phone.size.x - 120.0f * scale, 1e-2f);
        const auto* back = backdrop.getComponent<engine::RectTransform>();
        EXPECT_NEAR(back->worldPointAt({0, 0}).x, 0.0f, 1e-2f);
        EXPECT_NEAR(back->worldPointAt({1, 1}).y, phone.size.y, 1e-2f);
        const auto* foot = footer.getComponent<engine::RectTransform>();
        EXPECT_NEAR(foot->worldPointAt({0, 0}).y, 30.0f * scale, 1e-2f);
        EXPECT_NEAR(foot->worldPointAt({1, 0}).x - foot->worldPointAt({0, 0}).x, phone.size.x - 40.0f * scale, 1e-2f);
    }
}

TEST(UiLayout, ElementsFollowAScreenChangeAtTheNextFrame) {
    Overlay o({540.0f, 960.0f});
    engine::GameObject& pause = o.element("Pause", nullptr, {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 50});
    // Settles the layout on the old screen, so the new size has an earlier result to replace.
    o.world.frame(engine::kFixedStep);
    o.world.input().setScreenSize({1080.0f, 2400.0f});
    o.world.frame(engine::kFixedStep);
    o.world.frame(engine::kFixedStep);
    const Vec3 topRight = pause.getComponent<engine::RectTransform>()->worldPointAt({1, 1});
    // No reference resolution is set, so one unit is one pixel: 1080 - 20 = 1060 and 2400 - 20 =
    // 2380.
    EXPECT_NEAR(topRight.x, 1060.0f, 1e-3f);
    EXPECT_NEAR(topRight.y, 2380.0f, 1e-3f);
    // The offset from the anchor is what stays fixed; a screen change must move the element
    // without rewriting it.
    EXPECT_EQ(pause.getComponent<engine::RectTransform>()->anchoredPosition(), Vec2(-20.0f, -20.0f));
}

TEST(UiLayout, ElementMovedInCodeStaysWhereItWasPut) {
    Overlay o;
    engine::GameObject& hand = o.centred("Hand");
    o.world.frame(engine::kFixedStep);
    hand.transform().setPosition({100.0f, 700.0f, 0.0f});  // world positions are screen pixels
    // This frame is the point of the test: a layout working from the old anchored position would
    // pull the hand back to the centre.
    o.world.frame(engine::kFixedStep);
    EXPECT_EQ(hand.transform().position(), Vec3(100.0f, 700.0f, 0.0f));
    // Setting a world position is carried back into the anchored one, measured from the anchor at
    // the screen's middle: (-170, 220).
    EXPECT_EQ(hand.getComponent<engine::RectTransform>()->anchoredPosition(), Vec2(100.0f - 270.0f, 700.0f - 480.0f));
    EXPECT_TRUE(o.events->elementAt({100.0f, 700.0f}));
}

namespace {

// A 200 x 200 panel in the middle of the screen with a small badge pinned to its
// top right corner, and a second panel at the bottom left.
struct BadgedOverlay : Overlay {
    engine::GameObject* panel;
    engine::GameObject* badge;
    engine::GameObject* other;

    BadgedOverlay() {
        // The panel is enlarged to cover 170 to 370 by 380 to 580, which puts the badge at 350 to
        // 370 by 560 to 580. The other panel, at 10 to 130 by 10 to 90, overlaps neither.
        panel = &centred("Panel");
        panel->getComponent<engine::RectTransform>()->setSizeDelta(Vec2(200.0f));
        badge = &element("Badge", panel, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {20, 20});
        other = &element("Other", nullptr, {0, 0}, {0, 0}, {0, 0}, {10, 10}, {120, 80});
    }

    // Gives three vectors for each of the four objects, in a fixed order, so two overlays can be
    // compared entry by entry. An object without a rectangle adds a zero vector, which keeps the
    // later entries in step.
    std::vector<Vec3> placements() const {
        std::vector<Vec3> out;
        for (engine::GameObject* o : {canvasObject, panel, badge, other}) {
            out.push_back(o->transform().position());
            out.push_back(o->transform().lossyScale());
            out.push_back(o->getComponent<engine::RectTransform>()
                              ? o->getComponent<engine::RectTransform>()->worldPointAt({1, 1})
                              : Vec3(0.0f));
        }
        return out;
    }
};

struct LayoutChange {
    const char* what;
    std::function<void(BadgedOverlay&)> change;
};

// Dereferences without a check, so it is only for objects that have a rectangle, as those made by
// element() do.
engine::RectTransform& rectOf(engine::GameObject* o) { return *o->getComponent<engine::RectTransform>(); }

const LayoutChange kLayoutChanges[] = {
    {"the parent grows",
     [](BadgedOverlay& o) {
         rectOf(o.panel).setSizeDelta({300.0f, 260.0f});
     }},
    {"the parent's pivot moves",
     [](BadgedOverlay& o) {
         rectOf(o.panel).setPivot({0.0f, 0.0f});
     }},
    {"the parent stretches with the screen",
     [](BadgedOverlay& o) {
         rectOf(o.panel).setAnchors({0.1f, 0.2f}, {0.9f, 0.8f});
     }},
    {"the badge moves to the other panel", [](BadgedOverlay& o) { o.badge->setParent(o.other); }},
    {"the badge moves to the other panel keeping its local place", [](BadgedOverlay& o) { o.badge->setParent(o.other, false); }},
    {"the parent grows while inactive and comes back",
     [](BadgedOverlay& o) {
         o.panel->setActive(false);
         // The size changes while nothing below the panel is active, so the badge's place is out
         // of date by the time the panel returns.
         rectOf(o.panel).setSizeDelta({320.0f, 90.0f});
         o.panel->setActive(true);
     }},
    {"the parent grows while inactive",
     [](BadgedOverlay& o) {
         o.panel->setActive(false);
         // Here the panel stays inactive; the comparison covers its placement and the badge's all
         // the same.
         rectOf(o.panel).setSizeDelta({320.0f, 90.0f});
     }},
    {"the screen turns",
     [](BadgedOverlay& o) {
         o.world.input().setScreenSize({960.0f, 540.0f});
     }},
    {"the canvas scales to a reference resolution",
     [](BadgedOverlay& o) {
         // By width the scale becomes 540 / 1080 = 0.5, which affects the canvas and everything
         // under it.
         o.canvas->setReferenceResolution({1080.0f, 1920.0f});
     }},
    {"code moves the canvas",
     [](BadgedOverlay& o) {
         o.canvasObject->transform().setPosition({5.0f, 6.0f, 7.0f});
     }},
    {"a rectangle is added to an object under the panel",
     [](BadgedOverlay& o) {
         // Late itself is not among the compared objects; the row checks that its arrival leaves
         // the others placed alike.
         engine::GameObject& late = o.world.createObject("Late", o.panel);
         late.addComponent<engine::RectTransform>().setAnchors({0, 0}, {0, 0});
     }},
    {"the badge's rectangle is disabled and the parent grows",
     [](BadgedOverlay& o) {
         // A disabled rectangle under a growing parent: both ways of laying out must treat it
         // alike.
         rectOf(o.badge).setEnabled(false);
         rectOf(o.panel).setSizeDelta({250.0f, 250.0f});
     }},
};

}  // namespace

// The canvas lays out only when something it depends on changed; the result
// must be what laying out every frame gives.
TEST(UiLayout, LayingOutOnlyAfterChangesPlacesEverythingAsLayingOutEveryFrame) {
    for (const LayoutChange& row : kLayoutChanges) {
        SCOPED_TRACE(row.what);
        // Twins that get the same change and the same frames; the second is also laid out by force
        // after each frame.
        BadgedOverlay kept, everyFrame;
        for (BadgedOverlay* o : {&kept, &everyFrame}) {
            // One frame before the change gives both a finished layout. Without it the first
            // layout would be due anyway, and a change that went unnoticed would not show.
            o->world.frame(engine::kFixedStep);
            row.change(*o);
        }
        // The first frame shows that the change was picked up, the second that the result holds
        // once nothing more changes.
        for (int frame = 0; frame < 2; ++frame) {
            kept.world.frame(engine::kFixedStep);
            everyFrame.world.frame(engine::kFixedStep);
            everyFrame.canvas->refreshLayout();
            // Compared exactly, with no tolerance: skipping a layout must leave the very same
            // numbers that repeating it gives.
            EXPECT_EQ(kept.placements(), everyFrame.placements()) << "frame " << frame;
        }
    }
}
