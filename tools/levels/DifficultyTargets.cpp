// DifficultyTargets.cpp: reading the bands, the rank correlation, and each band's misses: per level, per stage, the trend and the breathers.
#include "tools/levels/DifficultyTargets.h"

#include "Scripts/Core/Rules.h"
#include "app/common/GameApp.h"
#include "engine/scene/SceneLibrary.h"
#include "tools/levels/LevelCheck.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>

namespace raftline::levels {

namespace {

// Reads the difficulty bands from JSON and measures level and stage rows against them, giving each
// miss as a line of text. Reading goes from read, which finds the file among the scene data, to
// parse and then readBand, which refuses a band whose fields don't fit together; the checks later
// rely on those refusals. failures then takes the bands in order, testing rows one by one through
// checkLevel, then the breathers, and at the end the trends over whole stretches. Rows with an
// error or without figures are left out of the judging. Rows are expected in rising level order,
// one per level.
constexpr const char* kFile = "LevelChecker.tool.json";

std::string share(double value) {
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

std::string figure(double value) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Ranks from 1, ties sharing the mean of the ranks they span.
std::vector<double> ranks(const std::vector<double>& values) {
    // Sorts positions instead of values, so that each rank can be written back to the place its
    // value came from.
    std::vector<std::size_t> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&values](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    std::vector<double> rank(values.size());
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i;
        while (j + 1 < order.size() && values[order[j + 1]] == values[order[i]]) ++j;
        // Positions i to j hold equal values, and i and j count from 0, hence the 1 added. For the
        // values 5, 3, 5 the order is 3, 5, 5: the 3 gets rank 1, and the two fives span ranks 2
        // and 3 and both get 2.5.
        const double mean = (static_cast<double>(i) + static_cast<double>(j)) / 2.0 + 1.0;
        for (std::size_t k = i; k <= j; ++k) rank[order[k]] = mean;
        i = j + 1;
    }
    return rank;
}

// A number field of a band, refused when it is there but not a number.
bool readNumber(const nlohmann::json& band, const char* key, std::optional<double>& into, std::string& error) {
    // An absent key leaves the optional unset, which the checks take as "no such target".
    if (!band.contains(key)) return true;
    if (!band[key].is_number()) {
        error = std::string(key) + ": expected a number";
        return false;
    }
    into = band[key].get<double>();
    return true;
}

// Fills the band field by field and stops at the first problem. Messages about a field begin with
// its name, because parse puts "bands[i]." in front to make a path such as bands[2].to. On failure
// the band may be partly filled and must not be used.
bool readBand(const nlohmann::json& j, DifficultyBand& band, std::string& error) {
    static const char* const kKeys[] = {"name",
                                        "about",
                                        "from",
                                        "to",
                                        "tutorials",
                                        "stagesFrom",
                                        "randomTapWinEveryShuffleAtLeast",
                                        "randomTapWinMedianAtLeast",
                                        "randomTapWinMedianAtMost",
                                        "randomTapWinMedianBelow",
                                        "randomTapWinP10Above",
                                        "expectedCriticalMedianAtLeast",
                                        "canBeLostShareAtLeast",
                                        "rankCorrelationAtMost",
                                        "trendFrom",
                                        "breatherWithin"};
    if (!j.is_object()) {
        error = "expected an object";
        return false;
    }
    // Unknown keys are refused, so a misspelt target is reported and not silently left unchecked.
    // A new field must be added to kKeys as well as read below.
    for (const auto& [key, value] : j.items()) {
        if (std::find_if(std::begin(kKeys), std::end(kKeys), [&key](const char* k) { return key == k; }) == std::end(kKeys)) {
            error = key + ": not a field of a band";
            return false;
        }
    }
    if (!j.contains("name") || !j["name"].is_string()) {
        error = "name: expected the band's name";
        return false;
    }
    band.name = j["name"].get<std::string>();
    band.tutorials = j.value("tutorials", false);
    // Reads an optional whole number into a plain or an optional integer. The value is compared as
    // a long long before it is narrowed to 32 bits, so one that is too large is refused and can't
    // wrap round.
    const auto wholeNumber = [&j, &error](const char* key, auto& into) {
        if (!j.contains(key)) return true;
        if (!j[key].is_number_integer() || j[key].get<long long>() < 1 || j[key].get<long long>() > 2147483647) {
            error = std::string(key) + ": expected a whole number from 1";
            return false;
        }
        into = static_cast<std::int32_t>(j[key].get<long long>());
        return true;
    };
    std::optional<std::int32_t> to;
    std::optional<std::int32_t> stagesFrom;
    int within = 0;
    if (!wholeNumber("from", band.from) || !wholeNumber("to", to) || !wholeNumber("trendFrom", band.trendFrom) ||
        !wholeNumber("breatherWithin", within) || !wholeNumber("stagesFrom", stagesFrom)) {
        return false;
    }
    band.to = to;
    band.stagesFrom = stagesFrom;
    // The reader accepts nothing below 1, so 0 can only mean that the field was absent.
    if (within > 0) band.breatherWithin = within;
    // A band must say in exactly one way what it covers. "tutorials": false counts as not given,
    // so a band with only "to" adds up to 0 and is refused, as is one with both "from" and
    // "stagesFrom".
    const int kinds = (j.contains("from") ? 1 : 0) + (band.tutorials ? 1 : 0) + (stagesFrom ? 1 : 0);
    if (kinds != 1) {
        error = "from: expected one of \"from\" (a stretch of levels), \"tutorials\": true or \"stagesFrom\" (the stages drawn)";
        return false;
    }
    if ((band.tutorials || stagesFrom) && (j.contains("to") || band.breatherWithin || j.contains("rankCorrelationAtMost"))) {
        error = "to: a trend, a breather or a last level belongs to a stretch of levels (\"from\")";
        return false;
    }
    if (band.to && *band.to < band.from) {
        error = "to: expected a level at or after \"from\"";
        return false;
    }
    if (!readNumber(j, "randomTapWinEveryShuffleAtLeast", band.randomWinEveryShuffleAtLeast, error) ||
        !readNumber(j, "randomTapWinMedianAtLeast", band.randomWinMedianAtLeast, error) ||
        !readNumber(j, "randomTapWinMedianAtMost", band.randomWinMedianAtMost, error) ||
        !readNumber(j, "randomTapWinMedianBelow", band.randomWinMedianBelow, error) ||
        !readNumber(j, "randomTapWinP10Above", band.randomWinP10Above, error) ||
        !readNumber(j, "expectedCriticalMedianAtLeast", band.expectedCriticalMedianAtLeast, error) ||
        !readNumber(j, "canBeLostShareAtLeast", band.canBeLostShareAtLeast, error) ||
        !readNumber(j, "rankCorrelationAtMost", band.rankCorrelationAtMost, error)) {
        return false;
    }
    // A trend is judged only when all its levels were checked, and without a last level their
    // number isn't known. trends and the chart also read the last level through this rule.
    if (band.rankCorrelationAtMost && !band.to) {
        error = "rankCorrelationAtMost: a trend needs the band's last level (\"to\")";
        return false;
    }
    return true;
}

}  // namespace

// A stage band holds no level, whatever its number: it is measured against the stage grades in
// failures. A stretch includes both its ends, and without a last level it has no upper end.
bool DifficultyBand::holds(std::int32_t level) const {
    if (stagesFrom) return false;
    if (tutorials) return rules::tutorialIndex(level) >= 0;
    return level >= from && (!to || level <= *to);
}

// A stretch without a last level ends in the bare dash, as in "40-".
std::string DifficultyBand::levelsText() const {
    if (tutorials) return "the tutorials";
    if (stagesFrom) return "the stages drawn from " + std::to_string(*stagesFrom);
    return std::to_string(from) + "-" + (to ? std::to_string(*to) : std::string());
}

// The ordinary correlation formula applied to ranks, so only the order of the values counts and
// not their distances. For 1, 2, 3 against 0.5, 0.2, 0.3 the ranks are 1, 2, 3 and 3, 1, 2: the
// covariance sum is -1, both variance sums are 2, and the result is -0.5.
double rankCorrelation(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size() || a.size() < 2) return 0.0;
    const std::vector<double> ra = ranks(a), rb = ranks(b);
    const double n = static_cast<double>(a.size());
    const double meanA = std::accumulate(ra.begin(), ra.end(), 0.0) / n;
    const double meanB = std::accumulate(rb.begin(), rb.end(), 0.0) / n;
    double covariance = 0.0, varianceA = 0.0, varianceB = 0.0;
    for (std::size_t i = 0; i < ra.size(); ++i) {
        covariance += (ra[i] - meanA) * (rb[i] - meanB);
        varianceA += (ra[i] - meanA) * (ra[i] - meanA);
        varianceB += (rb[i] - meanB) * (rb[i] - meanB);
    }
    // A list of equal values has no variance, and dividing by it would give no number; it counts
    // as no correlation.
    if (varianceA <= 0.0 || varianceB <= 0.0) return 0.0;
    return covariance / std::sqrt(varianceA * varianceB);
}

bool DifficultyTargets::parse(const std::string& text, DifficultyTargets& targets, std::string& error) {
    // With exceptions turned off, malformed text gives a discarded value, which is not an object,
    // so it ends in the same message as a document of the wrong shape.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    const std::string expected = std::string(kFile) +
                                 ": expected {\"winnableShareAtLeast\": a share from 0 to 1, \"bands\": [...]}";
    if (!doc.is_object() || !doc.contains("winnableShareAtLeast") || !doc["winnableShareAtLeast"].is_number()) {
        error = expected;
        return false;
    }
    // The caller's targets are cleared only once the head of the document is accepted. If a band
    // fails later, they already hold the bands before it, so use them only when true is returned.
    targets = {};
    targets.winnableShareAtLeast = doc["winnableShareAtLeast"].get<double>();
    if (!doc.contains("bands")) return true;
    if (!doc["bands"].is_array()) {
        error = expected;
        return false;
    }
    for (std::size_t i = 0; i < doc["bands"].size(); ++i) {
        DifficultyBand band;
        std::string why;
        if (!readBand(doc["bands"][i], band, why)) {
            error = std::string(kFile) + ": bands[" + std::to_string(i) + "]." + why;
            return false;
        }
        targets.bands.push_back(std::move(band));
    }
    return true;
}

// An empty folder name selects the scene data built into the program; otherwise the folder is
// read.
bool DifficultyTargets::read(const std::string& scenesDir, DifficultyTargets& targets, std::string& error) {
    std::vector<engine::DataFile> files;
    if (scenesDir.empty()) {
        files = embeddedSceneFiles();
    } else if (!engine::SceneLibrary::readFolder(scenesDir, files, error)) {
        return false;
    }
    const auto file = std::find_if(files.begin(), files.end(), [](const engine::DataFile& f) { return f.path == kFile; });
    if (file == files.end()) {
        error = std::string(kFile) + ": the scene data has no such file";
        return false;
    }
    return parse(file->text, targets, error);
}

// Returns the first stage band, or null when there is none. The pointer leads into bands and stops
// being valid when that list changes.
const DifficultyBand* DifficultyTargets::stageBand() const {
    for (const DifficultyBand& band : bands) {
        if (band.stagesFrom) return &band;
    }
    return nullptr;
}

// Collects the medians of the usable rows from trendFrom to the band's last level and correlates
// them with the level numbers. Falling medians give a negative value, down to -1 when each level
// is harder than the one before.
std::vector<DifficultyTargets::Trend> DifficultyTargets::trends(const std::vector<LevelRow>& rows) const {
    std::vector<Trend> out;
    for (const DifficultyBand& band : bands) {
        if (!band.rankCorrelationAtMost || !band.to) continue;
        std::vector<double> levels, medians;
        for (const LevelRow& row : rows) {
            if (row.level < band.trendFrom || row.level > *band.to || !row.error.empty() || row.figures.empty()) continue;
            levels.push_back(row.level);
            medians.push_back(row.randomWin.median);
        }
        // Two points always give -1, 0 or 1, which says nothing about a trend.
        if (levels.size() < 3) continue;
        // The trend is whole when no level is missing: from 21 to 100 that takes 80 rows. A
        // partial trend is still returned, so that the chart can show it, but failures doesn't
        // judge it.
        const bool whole = static_cast<std::int32_t>(levels.size()) == *band.to - band.trendFrom + 1;
        // The band is held by pointer, so the targets must outlive the trends and keep their bands
        // unchanged.
        out.push_back({&band, static_cast<std::int32_t>(levels.front()), static_cast<std::int32_t>(levels.back()),
                       rankCorrelation(levels, medians), whole});
    }
    return out;
}

// Appends one line for each limit the row misses. The text in what opens each line and names the
// level or stage, so the same tests serve both.
void DifficultyTargets::checkLevel(const LevelRow& row, const DifficultyBand& band, const std::string& what,
                                   std::vector<std::string>& out) const {
    if (!row.error.empty() || row.figures.empty()) return;
    const std::string in = " (band \"" + band.name + "\", " + (band.stagesFrom ? "" : "levels ") + band.levelsText() + ")";
    if (band.randomWinEveryShuffleAtLeast && row.randomWinLowest < *band.randomWinEveryShuffleAtLeast) {
        // The row keeps only the lowest share, so its shuffle is looked up again to name a seed
        // that can be replayed. The list isn't empty here, as the return above has seen to that.
        const auto lowest = std::min_element(
            row.figures.begin(), row.figures.end(),
            [](const ShuffleFigures& a, const ShuffleFigures& b) { return a.figures.randomWin < b.figures.randomWin; });
        out.push_back(what + ": random-tap win share " + share(row.randomWinLowest) + " on shuffle seed " +
                      std::to_string(lowest->seed) + ", below " + share(*band.randomWinEveryShuffleAtLeast) + " on some shuffle" +
                      in);
    }
    if (band.randomWinMedianAtLeast && row.randomWin.median < *band.randomWinMedianAtLeast) {
        out.push_back(what + ": median random-tap win share " + share(row.randomWin.median) + ", below " +
                      share(*band.randomWinMedianAtLeast) + in);
    }
    if (band.randomWinMedianAtMost && row.randomWin.median > *band.randomWinMedianAtMost) {
        out.push_back(what + ": median random-tap win share " + share(row.randomWin.median) + ", above " +
                      share(*band.randomWinMedianAtMost) + in);
    }
    // Unlike the limits worded "at least" and "at most", this one is strict: a median exactly on
    // the limit is a miss. The 10th percentile below is treated the same way.
    if (band.randomWinMedianBelow && row.randomWin.median >= *band.randomWinMedianBelow) {
        out.push_back(what + ": median random-tap win share " + share(row.randomWin.median) + ", not below " +
                      share(*band.randomWinMedianBelow) + in);
    }
    if (band.randomWinP10Above && row.randomWin.p10 <= *band.randomWinP10Above) {
        out.push_back(what + ": 10th percentile of the random-tap win share " + share(row.randomWin.p10) + ", not above " +
                      share(*band.randomWinP10Above) + " (a wall)" + in);
    }
    if (band.expectedCriticalMedianAtLeast && row.expectedCritical.median < *band.expectedCriticalMedianAtLeast) {
        out.push_back(what + ": median E[crit] " + figure(row.expectedCritical.median) + ", below " +
                      figure(*band.expectedCriticalMedianAtLeast) + in);
    }
    if (band.canBeLostShareAtLeast && row.canBeLostShare < *band.canBeLostShareAtLeast) {
        out.push_back(what + ": " + share(row.canBeLostShare) + " of shuffles can be lost, below " +
                      share(*band.canBeLostShareAtLeast) + in);
    }
}

std::vector<std::string> DifficultyTargets::failures(const std::vector<LevelRow>& rows,
                                                     const std::vector<StageGrade>& stages) const {
    std::vector<std::string> out;
    std::map<std::int32_t, const LevelRow*> byLevel;
    // Lets the breather check look up a neighbour by number even where rows are missing. The
    // pointers lead into rows, which stays unchanged during the call.
    for (const LevelRow& row : rows) byLevel[row.level] = &row;
    for (const DifficultyBand& band : bands) {
        for (const LevelRow& row : rows) {
            // The chart finds the levels to colour by the opening "level N" of these lines, so a
            // change of wording here must be made there too.
            if (band.holds(row.level)) checkLevel(row, band, "level " + std::to_string(row.level) + " (" + row.stage + ")", out);
        }
        if (band.stagesFrom) {
            for (const StageGrade& grade : stages) {
                checkLevel(grade.row, band,
                           "stage " + std::to_string(grade.stageIndex) + " at " + std::to_string(grade.row.docks) +
                               " docks (as level " + std::to_string(grade.row.level) + " draws it)",
                           out);
            }
        }
        if (band.breatherWithin) {
            // A breather: a level easier than the one before it. Every run of
            // `breatherWithin` levels of the band holds one; each longer
            // stretch without one is named once, whole.
            const std::int32_t last = band.to ? *band.to : (rows.empty() ? band.from : rows.back().level);
            // Gives the row of a level only when it has figures to compare, and null for one that
            // is absent or failed.
            const auto checked = [&byLevel](std::int32_t level) {
                const auto it = byLevel.find(level);
                return it != byLevel.end() && it->second->error.empty() && !it->second->figures.empty() ? it->second : nullptr;
            };
            std::int32_t runStart = band.from;
            // Goes one past the last level, where here is null, so that a run still open at the
            // end of the band is closed and measured as well.
            for (std::int32_t level = band.from; level <= last + 1; ++level) {
                const LevelRow* here = level <= last ? checked(level) : nullptr;
                // For the band's first level this is the level just before the band, so the first
                // level can itself be a breather when that one was checked.
                const LevelRow* before = checked(level - 1);
                const bool breather = here && before && here->randomWin.median > before->randomWin.median;
                if (here && !breather) continue;
                // The run ends here: at a breather, at a level not checked (which
                // says nothing either way) or past the band.
                if (level - runStart >= *band.breatherWithin) {
                    out.push_back(
                        "levels " + std::to_string(runStart) + "-" + std::to_string(level - 1) +
                        ": no breather (a level with a " + "higher median random-tap win share than the level before it) in " +
                        std::to_string(level - runStart) + " levels, where one must come within every " +
                        std::to_string(*band.breatherWithin) + " (band \"" + band.name + "\", levels " + band.levelsText() + ")");
                }
                // The next run starts after the level that ended this one. With a limit of 5 and a
                // start at 10, a breather at 14 ends a run of 4, which is fine, and the next run
                // starts at 15; if no breather comes until 20, levels 15-19 make a run of 5 and
                // are reported.
                runStart = level + 1;
            }
        }
    }
    for (const Trend& trend : trends(rows)) {
        // A correlation equal to the limit passes. With a limit of -0.5, a trend of -0.7 passes
        // and one of -0.3 is reported.
        if (!trend.whole || trend.rankCorrelation <= *trend.band->rankCorrelationAtMost) continue;
        out.push_back("levels " + std::to_string(trend.first) + "-" + std::to_string(trend.last) +
                      ": rank correlation of level number with the median random-tap win share " + figure(trend.rankCorrelation) +
                      ", above " + figure(*trend.band->rankCorrelationAtMost) + ": difficulty does not rise enough (band \"" +
                      trend.band->name + "\", levels " + trend.band->levelsText() + ")");
    }
    return out;
}

}  // namespace raftline::levels
