// LevelMapRenderTest.cpp: the level map drawn offscreen at three screen shapes: every row whole in the column, the marks seen.
#include "tests/render/RenderSupport.h"

#include "Scripts/UI/LevelButton.h"
#include "Scripts/UI/LevelMap.h"
#include "Scripts/UI/SceneLink.h"
#include "app/desktop/Png.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollArea.h"
#include "render/ScreenFit.h"
#include "tests/support/GameRun.h"

#include <cstdlib>
#include <algorithm>
#include <set>

namespace {

using render_testing::Rgb;
using render_testing::Target;

// Where the README's pictures of the map go, when asked (scripts/screenshots).
std::string picturePath(const std::string& name) {
    const char* folder = std::getenv("RAFTLINE_RENDER_SHOTS");
    return folder && *folder ? std::string(folder) + "/" + name : std::string();
}

engine::Vec2 centreOf(const engine::GameObject& object) {
    const engine::Vec3 c = object.getComponent<engine::RectTransform>()->worldPointAt({0.5f, 0.5f});
    return {c.x, c.y};
}

struct ScreenRect {
    engine::Vec2 min, max;
};
ScreenRect rectOf(const engine::GameObject& object) {
    const auto* rect = object.getComponent<engine::RectTransform>();
    const engine::Vec3 a = rect->worldPointAt({0.0f, 0.0f});
    const engine::Vec3 b = rect->worldPointAt({1.0f, 1.0f});
    return {{a.x, a.y}, {b.x, b.y}};
}

// Level 12 reached (11 won), the map opened by a tap on the level screen's
// Levels button, on a phone of 9:16, a tall one of 9:19.5 and a tablet of 3:4
// (a 9:16 column between bars). Each row of five lies whole in the column and
// the buttons in view stay inside the scrolling window; the current level's
// row is in view, ringed in gold; the levels won carry a green tick and the
// others none.
TEST(RenderLevelMap, EveryRowFitsTheColumnAndTheMarksShowAtThreeScreenShapes) {
    RAFTLINE_REQUIRE_GL();
    render::GlesRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.init(error)) << error;
    struct Shape {
        int width, height;
        const char* picture;
    };
    for (const Shape& shape : {Shape{540, 960, "levels-map-9x16.png"}, Shape{390, 844, "levels-map-9x19.png"},
                               Shape{768, 1024, "levels-map-3x4.png"}}) {
        SCOPED_TRACE(::testing::Message() << shape.width << "x" << shape.height);
        const render::Viewport viewport = render::fitPortrait(shape.width, shape.height);
        testing_support::GameRun run(12);
        run.world().input().setScreenSize({static_cast<float>(viewport.width), static_cast<float>(viewport.height)});
        run.untilPlayable();
        const raftline::SceneLink* link = run.world().findFirstActiveInScene<raftline::SceneLink>();
        ASSERT_NE(link, nullptr);
        run.tapAt(centreOf(link->gameObject()));
        ASSERT_TRUE(run.runUntil([&] { return run.world().findFirstActiveInScene<raftline::LevelMap>() != nullptr; }, 2.0));
        run.runFor(0.5);
        const raftline::LevelMap& map = *run.world().findFirstActiveInScene<raftline::LevelMap>();
        EXPECT_EQ(map.highest(), 12);
        EXPECT_EQ(map.current(), 12);

        Target target(shape.width, shape.height);
        ASSERT_TRUE(target.complete());
        renderer.render(run.world(), viewport, target.width(), target.height());
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        target.capture();
        if (const std::string path = picturePath(shape.picture); !path.empty()) {
            std::string why;
            EXPECT_TRUE(raftline::desktop::writePng(path, shape.width, shape.height,
                                                    render::GlesRenderer::readPixels({0, 0, shape.width, shape.height}), why))
                << why;
        }

        const ScreenRect window = rectOf(map.area->gameObject());
        EXPECT_GE(window.min.x, 0.0f);
        EXPECT_LE(window.max.x, static_cast<float>(viewport.width));
        std::vector<std::pair<float, std::set<int>>> columnsOfRow;  // by row centre, the column centres seen
        std::set<std::int32_t> levels;
        for (const raftline::LevelButton* button : map.buttons()) {
            if (!button->gameObject().activeInHierarchy()) continue;
            const ScreenRect r = rectOf(button->gameObject());
            if (r.min.y < window.min.y || r.max.y > window.max.y) continue;  // cut by the window's edge
            levels.insert(button->level());
            EXPECT_GE(r.min.x, window.min.x) << "level " << button->level();
            EXPECT_LE(r.max.x, window.max.x) << "level " << button->level();
            const float rowY = (r.min.y + r.max.y) / 2.0f;
            auto row = std::find_if(columnsOfRow.begin(), columnsOfRow.end(),
                                    [&](const auto& seen) { return std::abs(seen.first - rowY) < 2.0f; });
            if (row == columnsOfRow.end()) row = columnsOfRow.insert(columnsOfRow.end(), {rowY, {}});
            row->second.insert(static_cast<int>(std::lround((r.min.x + r.max.x) / 2.0f)));
            EXPECT_EQ(button->wonMark->activeInHierarchy(), button->level() <= 11) << "level " << button->level();
            EXPECT_EQ(button->currentMark->activeInHierarchy(), button->level() == 12) << "level " << button->level();
            // The tick's disc, just above its lowest point, where the tick's strokes do not reach.
            const ScreenRect tick = rectOf(*button->wonMark);
            const Rgb green = target.at(viewport.x + static_cast<int>((tick.min.x + tick.max.x) / 2.0f),
                                        static_cast<int>(tick.min.y) + 2);
            if (button->level() <= 11) {
                EXPECT_GT(green.g, green.r + 60) << "level " << button->level() << "'s tick at " << green;
            }
        }
        for (std::int32_t level = 1; level <= 12; ++level) EXPECT_TRUE(levels.count(level)) << "level " << level << " in view";
        ASSERT_FALSE(columnsOfRow.empty());
        const std::set<int>& firstRow = columnsOfRow.front().second;
        ASSERT_EQ(firstRow.size(), 5u);
        // The rows sit in the middle of the column.
        EXPECT_NEAR(*firstRow.begin() + *firstRow.rbegin(), viewport.width, 3);

        // The gold ring of the current level shows around its button.
        for (const raftline::LevelButton* button : map.buttons()) {
            if (!button->gameObject().activeInHierarchy() || button->level() != 12) continue;
            const ScreenRect ring = rectOf(*button->currentMark);
            const Rgb gold = target.at(viewport.x + static_cast<int>((ring.min.x + ring.max.x) / 2.0f),
                                       static_cast<int>(ring.max.y) - 2);
            EXPECT_GT(gold.r, 200) << gold;
            EXPECT_LT(gold.b, 120) << gold;
        }
    }
}

}  // namespace
