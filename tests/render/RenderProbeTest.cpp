// RenderProbeTest.cpp: small scenes drawn offscreen and checked by pixel probes at projected points.
#include "tests/render/RenderSupport.h"

#include "engine/core/FrameStep.h"
#include "engine/render/Animator.h"
#include "engine/render/ParticleEffect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace {

using render_testing::FixtureWorld;
using render_testing::Rgb;
using render_testing::Target;

// Draws the fixture into a fresh portrait target and reads it back.
void draw(FixtureWorld& fixture, render::GlesRenderer& renderer, Target& target) {
    // The target is created by the caller, whose Target constructor leaves its framebuffer bound.
    // Nothing here binds it again, so create the target last, just before drawing.
    ASSERT_TRUE(target.complete());
    renderer.render(fixture.world, {0, 0, target.width(), target.height()}, target.width(), target.height());
    // glGetError hands back a recorded error, so one raised earlier in the test and not yet
    // fetched also shows up here.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    target.capture();
}

// GoogleTest builds a new fixture object for each test, so each test gets its own renderer, while
// the GL context behind it is shared by the whole binary.
class RenderProbe : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the renderer's init, which needs a current context. The skip inside the
        // macro returns from SetUp, and GoogleTest then leaves the test body out.
        RAFTLINE_REQUIRE_GL();
        std::string error;
        // A fatal failure in SetUp also keeps the test body from running, so no test draws with a
        // renderer that failed to start.
        ASSERT_TRUE(renderer.init(error)) << error;
    }
    render::GlesRenderer renderer;
};

// --- meshes ---

TEST_F(RenderProbe, RaftShowsItsMaterialColorAtItsCentre) {
    // Rgb::of turns the first of these into rgb(248, 205, 4), since 0.972549 x 255 = 248 and
    // 0.8050526 x 255 = 205.3.
    const engine::Color colors[] = {{0.972549f, 0.8050526f, 0.01568626f, 1.0f},
                                    {0.01176471f, 0.9058824f, 0.0f, 1.0f},
                                    {1.0f, 0.490196f, 0.9137255f, 1.0f},
                                    {0.4179389f, 0.1254902f, 1.0f, 1.0f},
                                    {0.7176471f, 0.7176471f, 0.7176471f, 1.0f}};
    // Each colour gets its own world and target, so nothing of the previous raft can be left under
    // the probe.
    for (const engine::Color& color : colors) {
        const Rgb expected = Rgb::of(color);
        SCOPED_TRACE(::testing::Message() << "material " << expected);
        FixtureWorld fixture;
        fixture.addCamera();
        fixture.addWater();
        // The raft carries an outline on purpose: the rim must stay at the edge and leave the
        // centre in the material's colour.
        fixture.addBox("Raft", {0.0f, 0.0f, 8.0f}, {2.0f, 0.3f, 1.6f}, color).material().setFloat("_OutlineScale", 1.035f);
        Target target(540, 960);
        draw(fixture, renderer, target);
        // The box is 0.3 high around y 0, so its top face lies at 0.15 and the probe lands in the
        // middle of that face. The distance is the largest difference in one channel; 12 leaves
        // room for shading, so an expected red of 248 passes from 236 up.
        EXPECT_LE(target.at(fixture.screenPoint({0.0f, 0.15f, 8.0f})).distance(expected), 12)
            << "seen " << target.at(fixture.screenPoint({0.0f, 0.15f, 8.0f}));
    }
}

// The darkest pixel on the screen row through a piece's centre, from its
// centre outward past its right edge.
float darkestToTheRight(const Target& target, const engine::Vec2& centre, int reach) {
    // Starts at the luma of pure white, so a darker pixel replaces it at once.
    float darkest = 1.0f;
    // Both ends count: a reach of 60 reads 61 pixels. Target::at clamps the column, so a reach
    // past the picture's edge rereads the last pixel and does no harm.
    for (int dx = 0; dx <= reach; ++dx)
        darkest = std::min(darkest, target.at(static_cast<int>(centre.x) + dx, static_cast<int>(centre.y)).luma());
    return darkest;
}

// Each case draws the same red piece and differs only in the material property set on it. The
// darkest pixel between the centre and the water beyond the edge then tells whether there is a
// rim.
TEST_F(RenderProbe, OutlinePropertiesDrawADarkRimAndCoveredRaftsHaveNone) {
    struct Case {
        const char* what;
        const char* property;
        float value;
        bool rim;
    };
    // A scale of 1.0 is the edge case: the property is present, yet no rim may appear. The last
    // case sets no property at all, which its null name stands for.
    const Case cases[] = {
        {"selectable raft", "_OutlineScale", 1.035f, true},
        {"covered raft", "_OutlineScale", 1.0f, false},
        {"customer at the head of the queue", "_OutlineWidth", 2.6f, true},
        {"mesh without outline", nullptr, 0.0f, false},
    };
    const engine::Color red{1.0f, 0.3349057f, 0.3349057f, 1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureWorld fixture;
        fixture.addCamera();
        fixture.addWater();
        engine::MeshRenderer& raft = fixture.addBox("Piece", {0.0f, 0.0f, 8.0f}, {2.0f, 0.3f, 1.6f}, red);
        if (c.property) raft.material().setFloat(c.property, c.value);
        Target target(540, 960);
        draw(fixture, renderer, target);
        // The raft is about 70 pixels wide here; look 60 pixels right of its centre.
        const float darkest = darkestToTheRight(target, fixture.screenPoint({0.0f, 0.15f, 8.0f}), 60);
        // Red shows a luma of 0.53, its shaded edge about 0.33, the water 0.55;
        // the rim is a deep shade of the colour, near 0.14.
        if (c.rim) {
            // The two limits leave a gap between 0.2 and 0.25. A rim near 0.14 passes the first
            // and a shaded edge near 0.33 the second, so a luma in the gap fails whichever case it
            // belongs to.
            EXPECT_LT(darkest, 0.2f);
        } else {
            EXPECT_GT(darkest, 0.25f);
        }
    }
}

// Two boxes overlap on screen, the upper one narrower, so that one probe can land on each: the
// first where both lie under the pixel, the second where only the lower one does.
TEST_F(RenderProbe, NearerRaftHidesTheOneBelowIt) {
    FixtureWorld fixture;
    fixture.addCamera();
    fixture.addWater();
    const engine::Color below{0.0f, 0.8638587f, 1.0f, 1.0f};
    const engine::Color above{1.0f, 0.5882353f, 0.2352941f, 1.0f};
    fixture.addBox("Below", {0.0f, 0.0f, 8.0f}, {3.0f, 0.3f, 1.6f}, below);
    // Centred at 0.35 and 0.3 high, this box spans y 0.20 to 0.50. The lower one ends at 0.15, so
    // the two never touch and their faces cannot fight over the same depth.
    fixture.addBox("Above", {0.0f, 0.35f, 8.0f}, {1.2f, 0.3f, 1.6f}, above);
    Target target(540, 960);
    draw(fixture, renderer, target);
    // 0.5 is the top face of the upper box, 0.35 + 0.15.
    EXPECT_LE(target.at(fixture.screenPoint({0.0f, 0.5f, 8.0f})).distance(Rgb::of(above)), 12);
    // The upper box reaches x 0.6 and the lower one x 1.5, so x 1.2 is on the lower box alone.
    // Changing either width means choosing this point again.
    EXPECT_LE(target.at(fixture.screenPoint({1.2f, 0.15f, 8.0f})).distance(Rgb::of(below)), 12);
}

// --- effects and world text ---

TEST_F(RenderProbe, PlayingEffectShowsItsStartColorAroundItsObject) {
    // One scene is drawn for each look. The count of magenta pixels near the object proves that
    // the look draws something in the start colour, not that its shape is right.
    struct Case {
        const char* name;
        engine::ParticleLook look;
    };
    const Case cases[] = {{"SplashVFX", engine::ParticleLook::Splash},
                          {"Ring", engine::ParticleLook::Ring},
                          {"Sparkle", engine::ParticleLook::Sparkle},
                          {"Confetti", engine::ParticleLook::Confetti},
                          {"JumpVFX", engine::ParticleLook::Puff}};
    // Magenta stands apart from the water, whose own colour is about rgb(59, 166, 204) and so
    // fails both the red and the green condition of the count below.
    const engine::Color magenta{1.0f, 0.0f, 1.0f, 1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureWorld fixture;
        fixture.addCamera();
        fixture.addWater();
        engine::GameObject& o = fixture.world.createObject(c.name);
        o.transform().setPosition({0.0f, 0.2f, 6.0f});
        auto& effect = o.addComponent<engine::ParticleEffect>();
        effect.setLook(c.look);
        effect.setStartColor(magenta);
        effect.play();
        // The effect moves on only with the world's frames, so it is given twelve steps before the
        // picture is taken.
        for (int i = 0; i < 12; ++i) fixture.world.frame(engine::kFixedStep);
        // An effect that had already ended would fail the pixel count for the wrong reason; this
        // stops the test with the real one.
        ASSERT_TRUE(effect.isPlaying());
        Target target(540, 960);
        draw(fixture, renderer, target);
        const engine::Vec2 at = fixture.screenPoint({0.0f, 0.2f, 6.0f});
        int magentaPixels = 0;
        // The search covers 241 x 241 pixels around the projected position, because particles
        // spread away from their object and no single pixel is sure to be hit.
        for (int y = -120; y <= 120; ++y) {
            for (int x = -120; x <= 120; ++x) {
                const Rgb p = target.at(static_cast<int>(at.x) + x, static_cast<int>(at.y) + y);
                // The comparison adds 0 or 1. Its limits are loose so that particles partly
                // blended with the water still count.
                magentaPixels += p.r > 150 && p.b > 150 && p.g < 120;
            }
        }
        EXPECT_GT(magentaPixels, 20);
    }
}

TEST_F(RenderProbe, StoppedEffectShowsNothing) {
    FixtureWorld fixture;
    fixture.addCamera();
    fixture.addWater();
    engine::GameObject& o = fixture.world.createObject("SplashVFX");
    o.transform().setPosition({0.0f, 0.2f, 6.0f});
    auto& effect = o.addComponent<engine::ParticleEffect>();
    effect.setStartColor({1.0f, 0.0f, 1.0f, 1.0f});
    // The stop comes before the first frame, so no step runs between adding the effect and
    // stopping it. The frame after it is where a stopped effect would wrongly emit.
    effect.stop();
    fixture.world.frame(engine::kFixedStep);
    Target target(540, 960);
    draw(fixture, renderer, target);
    // The renderer's own count for the last picture is stricter than a pixel probe: a particle too
    // small or too faint to see would still be counted.
    EXPECT_EQ(renderer.stats().particles, 0);
}

// Mean height (screen y) of the near-white pixels in a box, or -1 when none.
float whiteCentreY(const Target& target, const engine::Vec2& at, int half) {
    // Averages the rows of the matching pixels. White pixels in rows 500, 500 and 503 give 501. A
    // half of 40 searches 81 x 81 pixels.
    double sum = 0.0;
    int count = 0;
    for (int y = -half; y <= half; ++y) {
        for (int x = -half; x <= half; ++x) {
            const int py = static_cast<int>(at.y) + y;
            const Rgb p = target.at(static_cast<int>(at.x) + x, py);
            // All three channels must pass 235, which keeps out the customer's grey body (0.72 x
            // 255 = 184) and the coloured background.
            if (p.r > 235 && p.g > 235 && p.b > 235) {
                sum += py;
                ++count;
            }
        }
    }
    // No row is negative inside the picture, so -1 cannot be mistaken for a height, and the
    // division by zero is avoided.
    return count ? static_cast<float>(sum / count) : -1.0f;
}

TEST_F(RenderProbe, QuestionMarkFloatsAboveAHiddenCustomer) {
    // A grey customer with its question mark, as the customer template places it.
    render_testing::DataWorld fixture(R"([
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 30.5, -20], "rotation": [54, 0, 0],
         "components": [{"type": "Camera", "fieldOfView": 32}]},
        {"name": "Customer", "position": [0, 0.3, 0],
         "components": [{"type": "Animator", "bools": ["isMoving"], "ints": {"state": 0}}],
         "children": [
            {"name": "Body", "position": [0, 0.45, 0], "components": [
                {"type": "MeshFilter", "shape": "capsule", "radius": 0.2, "height": 0.7},
                {"type": "SkinnedMeshRenderer", "color": [0.72, 0.72, 0.72, 1]}]},
            {"name": "QuestionMark", "position": [0, 1.45, 0], "components": [
                {"type": "WorldText", "text": "?", "characterSize": 0.5, "fontSize": 48, "color": [1, 1, 1, 1]}]}]}])");
    // The projection below dereferences the main camera, which exists only if the scene loaded.
    ASSERT_TRUE(fixture.loaded);
    // The same projection as FixtureWorld::screenPoint, written out because DataWorld has no such
    // helper.
    auto screenPoint = [&](const engine::Vec3& p) {
        return engine::Vec2(engine::Camera::main(fixture.world)->worldToScreenPoint(p));
    };
    // The customer stands at y 0.3 and its mark sits 1.45 above that, so the mark rests at 1.75.
    const engine::Vec2 head = screenPoint({0.0f, 1.75f, 0.0f});
    // Limits beyond any screen row, so the first sample replaces both.
    float lowest = 1e9f, highest = -1e9f;
    // Sample a whole float period (1.4 s) at a few moments.
    for (int sample = 0; sample < 7; ++sample) {
        // Seven samples of twelve steps make 84 steps, which cover the 1.4 s period as long as a
        // fixed step is 1/60 s. A different step length needs other counts.
        for (int i = 0; i < 12; ++i) fixture.world.frame(engine::kFixedStep);
        Target target(540, 960);
        // draw() takes a FixtureWorld, so the picture is rendered and captured by hand here.
        renderer.render(fixture.world, {0, 0, 540, 960}, 540, 960);
        target.capture();
        const float y = whiteCentreY(target, head, 40);
        // Fatal on purpose: the -1 for a missing mark must not reach the lowest value, where it
        // would look like a large movement.
        ASSERT_GT(y, 0.0f) << "no question mark near the customer's head";
        // The body is centred at 0.3 + 0.45 = 0.75 and is 0.7 high, so 1.1 is its top. Rows count
        // from the bottom, so a greater y is higher on screen.
        EXPECT_GT(y, screenPoint({0.0f, 1.1f, 0.0f}).y) << "the mark sits above the body";
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
    }
    // A mark that stood still would give the same mean row in each sample and a difference near 0.
    EXPECT_GT(highest - lowest, 2.0f) << "the mark floats up and down";
}

// --- the interface ---

// An image that asks for the opposite stencil comparison: drawn only where
// the mask is not, which cuts a hole in it (a tutorial's spotlight).
class CutOutImage final : public engine::Image {
public:
    // Works on a copy and changes only the comparison, so the other settings that came with the
    // base material stay as they were.
    engine::Material materialForRendering(const engine::Material& base) const override {
        engine::Material m = base;
        m.setInt(engine::stencil::kComp, engine::stencil::kNotEqual);
        return m;
    }
};

// A canvas with a 200 x 200 mask in the screen's middle and, under it, a
// dark overlay far larger than the mask.
template <class OverlayImage>
engine::GameObject& buildMaskedOverlay(FixtureWorld& fixture) {
    // The image type is a template parameter so that both kinds of overlay get exactly the same
    // layout. The overlay is returned for the caller to switch on and off.
    engine::GameObject& canvas = fixture.world.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    engine::GameObject& maskObject = fixture.world.createObject("Mask", &canvas);
    auto& maskRect = maskObject.addComponent<engine::RectTransform>();
    maskRect.setSizeDelta({200.0f, 200.0f});
    maskObject.addComponent<engine::Image>();
    // The mask's own image is not shown, so with the overlay off the middle of the screen shows
    // the plain background.
    maskObject.addComponent<engine::Mask>().setShowMaskGraphic(false);
    engine::GameObject& overlay = fixture.world.createObject("Overlay", &maskObject);
    // Far larger than the 540 x 960 screen, so wherever the overlay is missing, the mask has cut
    // it away.
    overlay.addComponent<engine::RectTransform>().setSizeDelta({4000.0f, 4000.0f});
    overlay.addComponent<OverlayImage>().setColor({0.05f, 0.05f, 0.1f, 1.0f});
    // Runs one step with the whole tree in place. Objects added after this call need a frame of
    // their own before drawing.
    fixture.world.frame(engine::kFixedStep);
    return overlay;
}

// Each case draws twice, first without the overlay to learn the background and then with it.
// Comparing the two pictures shows where the overlay appears, whatever the background colour is.
TEST_F(RenderProbe, MaskClipsItsContentsAndACutOutImageShowsOnlyOutsideIt) {
    struct Case {
        const char* what;
        bool cutOut;
    };
    for (const Case& c : {Case{"maskable image", false}, Case{"cut-out image (comparison 6)", true}}) {
        SCOPED_TRACE(c.what);
        FixtureWorld fixture;
        engine::GameObject& overlay = c.cutOut ? buildMaskedOverlay<CutOutImage>(fixture)
                                               : buildMaskedOverlay<engine::Image>(fixture);
        Target target(540, 960);
        overlay.setActive(false);
        draw(fixture, renderer, target);
        // (270, 480) is the screen's middle, inside the mask, which spans x 170 to 370 and y 380
        // to 580; (60, 100) is well outside. The values are copies, so the second capture does not
        // change them.
        const Rgb plainInside = target.at(270, 480), plainOutside = target.at(60, 100);
        overlay.setActive(true);
        draw(fixture, renderer, target);
        // The overlay's colour in bytes: 0.05 x 255 = 12.75 becomes 13, and 0.1 x 255 = 25.5
        // becomes 26.
        const Rgb dark{13, 13, 26};
        const Rgb inside = target.at(270, 480), outside = target.at(60, 100);
        // Column 380 is 10 pixels past the mask's right edge at 370, which shows that the hole
        // ends with the mask and is not merely somewhere around the middle.
        const Rgb justOutside = target.at(270 + 110, 480);
        if (c.cutOut) {
            EXPECT_LE(inside.distance(plainInside), 2) << "the hole shows what is below, seen " << inside;
            EXPECT_LE(outside.distance(dark), 2) << "seen " << outside;
            EXPECT_LE(justOutside.distance(dark), 2) << "seen " << justOutside;
        } else {
            EXPECT_LE(inside.distance(dark), 2) << "seen " << inside;
            EXPECT_LE(outside.distance(plainOutside), 2) << "seen " << outside;
        }
    }
}

TEST_F(RenderProbe, MaskEndsWithItsContents) {
    // A graphic after the mask (not inside it) is not clipped by it.
    FixtureWorld fixture;
    buildMaskedOverlay<engine::Image>(fixture);
    // The helper returns the overlay, so the canvas is fetched again. It is root 0 because it was
    // the first object created in an empty scene.
    engine::GameObject& canvas = *fixture.world.activeScene()->root(0);
    // A child of the canvas, created after the mask and so a later sibling of it, not one of its
    // contents.
    engine::GameObject& after = fixture.world.createObject("After", &canvas);
    after.addComponent<engine::RectTransform>().setSizeDelta({4000.0f, 4000.0f});
    after.addComponent<engine::Image>().setColor({0.9f, 0.1f, 0.1f, 1.0f});
    fixture.world.frame(engine::kFixedStep);
    Target target(540, 960);
    draw(fixture, renderer, target);
    // This point lies outside the mask's square. If the mask were still in force, the red image
    // would be missing here.
    EXPECT_LE(target.at(60, 100).distance({230, 26, 26}), 2) << "seen " << target.at(60, 100);
}

TEST_F(RenderProbe, ImageTippedOutOfTheScreensPlaneIsDrawnWholeAndForeshortened) {
    // A tall image turned about its right axis, as a swinging hand is: its ends
    // lie far in front of and behind the screen's plane, and must not be clipped.
    struct Case {
        float degrees;
        float shownHalfHeight;  // 150 x cos(angle)
    };
    // Half of the 300 high image is 150, and cos 60 is 0.5, hence 75. Both directions give the
    // same height, as no perspective is expected. At 60 degrees the ends stand about 130 units off
    // the plane.
    for (const Case& c : {Case{0.0f, 150.0f}, Case{60.0f, 75.0f}, Case{-60.0f, 75.0f}}) {
        SCOPED_TRACE(c.degrees);
        FixtureWorld fixture;
        engine::GameObject& canvas = fixture.world.createObject("Canvas");
        canvas.addComponent<engine::Canvas>();
        engine::GameObject& card = fixture.world.createObject("Card", &canvas);
        card.addComponent<engine::RectTransform>().setSizeDelta({100.0f, 300.0f});
        card.addComponent<engine::Image>().setColor({0.9f, 0.1f, 0.1f, 1.0f});
        fixture.world.frame(engine::kFixedStep);
        // Turned after the frame has run, so the picture must follow the transform as it stands at
        // drawing time.
        card.transform().setEulerAngles({c.degrees, 0.0f, 0.0f});
        Target target(540, 960);
        draw(fixture, renderer, target);
        const Rgb red{230, 26, 26};
        // Probes near both ends and in the middle. At 60 degrees the rows are 412, 480 and 547; a
        // clipped end would lose one of the outer two.
        for (float y : {-0.9f, 0.0f, 0.9f}) {
            const Rgb seen = target.at(270, static_cast<int>(480.0f + y * c.shownHalfHeight));
            EXPECT_LE(seen.distance(red), 2) << "at " << y << " of the half height, seen " << seen;
        }
        // A tenth beyond the expected end, row 562 at 60 degrees. Without it, an image drawn at
        // full height would pass the probes above.
        const Rgb past = target.at(270, static_cast<int>(480.0f + 1.1f * c.shownHalfHeight));
        EXPECT_GT(past.distance(red), 40) << "the turned image is shorter on screen, seen " << past;
    }
}

// The limits start inverted so that the first pixel found sets both. With no ink they stay that
// way, so check the count before using them.
struct InkBox {
    int count = 0;
    float meanX = 0.0f;
    int minX = 1 << 30;
    int maxX = -1;
};

// Near-white pixels in a rectangle of the screen.
InkBox whiteInk(const Target& target, int x0, int y0, int x1, int y1) {
    InkBox ink;
    double sum = 0.0;
    // The far edges are left out, so x 70 to 470 reads columns 70 to 469, and neighbouring
    // rectangles share no pixel.
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb p = target.at(x, y);
            if (p.r > 230 && p.g > 230 && p.b > 230) {
                ++ink.count;
                sum += x;
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
            }
        }
    }
    ink.meanX = ink.count ? static_cast<float>(sum / ink.count) : -1.0f;
    return ink;
}

TEST_F(RenderProbe, TextLabelDrawsItsGlyphsInItsRectangleAsAligned) {
    // The label's box spans x 70..470 and y 430..530 on a 540 x 960 screen.
    struct Case {
        const char* alignment;
        int inkFrom, inkTo;  // where the ink's left and right edges may lie
    };
    const Case cases[] = {{"left", 70, 82}, {"center", 200, 340}, {"right", 458, 470}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        render_testing::DataWorld fixture(std::string(R"([{"name": "Canvas", "components": [{"type": "Canvas"}],
            "children": [{"name": "Label", "components": [
                {"type": "RectTransform", "sizeDelta": [400, 100]},
                {"type": "Text", "text": "HH", "fontSize": 64, "alignment": ")") +
                                          c.alignment + R"("}]}]}])");
        ASSERT_TRUE(fixture.loaded);
        fixture.world.frame(engine::kFixedStep);
        Target target(540, 960);
        ASSERT_TRUE(target.complete());
        renderer.render(fixture.world, {0, 0, 540, 960}, 540, 960);
        target.capture();
        // White text is told from the background by brightness alone, so nothing else near white
        // may be in this scene.
        const InkBox inBox = whiteInk(target, 70, 430, 470, 530);
        EXPECT_GT(inBox.count, 400) << "two capital H at 64 pixels";
        if (std::string(c.alignment) == "center") {
            EXPECT_NEAR(inBox.meanX, 270.0f, 6.0f);
            // Compares the ink's reach to either side of the middle: edges at 230 and 309 give 40
            // and 39. The mean alone could hide lopsided ink.
            EXPECT_NEAR(270 - inBox.minX, inBox.maxX - 270, 6);
        }
        // Only the edge that the alignment fixes is checked: the right one for right, the left one
        // for left and center.
        const int edge = std::string(c.alignment) == "right" ? inBox.maxX : inBox.minX;
        EXPECT_GE(edge, c.inkFrom);
        EXPECT_LE(edge, c.inkTo);
        // Whole rows from 0 to 419 and from 540 up are searched, leaving 10 pixels of slack around
        // the label's box.
        EXPECT_EQ(whiteInk(target, 0, 0, 540, 420).count + whiteInk(target, 0, 540, 540, 960).count, 0)
            << "no ink above or below the label";
    }
}

TEST_F(RenderProbe, EmptyOrTransparentTextDrawsNothing) {
    FixtureWorld fixture;
    engine::GameObject& canvas = fixture.world.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    engine::GameObject& label = fixture.world.createObject("Label", &canvas);
    label.addComponent<engine::RectTransform>().setSizeDelta({400.0f, 100.0f});
    auto& text = label.addComponent<engine::Text>();
    text.setText("HH");
    // The text has glyphs to draw, but an alpha of 0 makes them invisible.
    text.setColor({1.0f, 1.0f, 1.0f, 0.0f});
    fixture.world.frame(engine::kFixedStep);
    Target target(540, 960);
    draw(fixture, renderer, target);
    // The canvas holds nothing but the label, so a count of 0 means its glyphs were left out
    // altogether. A pixel probe could not tell that from glyphs drawn fully transparent.
    EXPECT_EQ(renderer.stats().interfaceQuads, 0);
}

}  // namespace
