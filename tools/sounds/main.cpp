// main.cpp: raftline-sounds, every sound of a recipe file rendered to a WAV file for auditioning.
#include "Scripts/BuiltInSounds.h"
#include "engine/audio/SoundRecipe.h"
#include "engine/audio/Synth.h"
#include "engine/core/TextFile.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// Renders the sounds of a bank to WAV files and prints length, peak and loudness for each. The
// bank is the built-in one unless a recipe file replaces it, and the requested names are checked
// against it before the first file is written. Each chosen recipe is synthesised to float samples,
// which writeWav converts to 16-bit values and repeats for a looping sound. The header fields and
// the samples all go through this one function, which writes the lowest byte first as the format
// requires, whatever the machine's own byte order.
void putLittleEndian(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// 16-bit mono PCM: the 44-byte header every player reads. A loop is written
// `loops` times over, so its seam can be heard where it would wrap.
bool writeWav(const std::filesystem::path& path, const std::vector<float>& samples, int rate, int loops) {
    std::ofstream out(path, std::ios::binary);
    // Two bytes per sample, times the repeats: 1000 samples looped 3 times give 6000. The header
    // needs this total before the first sample is written.
    const std::uint32_t bytes = static_cast<std::uint32_t>(samples.size() * 2 * static_cast<std::size_t>(loops));
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field, which is the 44-byte header less its first 8
    // bytes, plus the samples.
    putLittleEndian(out, 36 + bytes, 4);
    out.write("WAVEfmt ", 8);
    putLittleEndian(out, 16, 4);  // the format block's size
    putLittleEndian(out, 1, 2);   // PCM
    putLittleEndian(out, 1, 2);   // one channel
    putLittleEndian(out, static_cast<std::uint32_t>(rate), 4);
    // Bytes per second, then bytes per sample frame, then bits per sample; all three follow from
    // one channel of 16 bits and must change together.
    putLittleEndian(out, static_cast<std::uint32_t>(rate) * 2, 4);
    putLittleEndian(out, 2, 2);
    putLittleEndian(out, 16, 2);
    out.write("data", 4);
    putLittleEndian(out, bytes, 4);
    for (int l = 0; l < loops; ++l) {
        for (const float s : samples) {
            // Clamped before the cast, since converting a float outside the 16-bit range is
            // undefined. Full scale becomes 32767 or -32767.
            const auto value = static_cast<std::int16_t>(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
            putLittleEndian(out, static_cast<std::uint16_t>(value), 2);
        }
    }
    // A stream stays failed after its first error, so this one test also covers a file that could
    // not be opened.
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Renders the game's sounds to WAV files, one per sound, for auditioning an edited recipe file."};
    std::string recipes;
    std::string outDir = ".";
    int loops = 3;
    std::vector<std::string> names;
    cli.add_option("--recipes", recipes, "the recipe file (default: the sounds built into the game)");
    cli.add_option("--out", outDir, "the folder for the WAV files (default: here)");
    cli.add_option("--loops", loops, "how many times a looping sound is written over (default: 3)")->check(CLI::Range(1, 100));
    cli.add_option("names", names, "the sounds to render (default: all)");
    CLI11_PARSE(cli, argc, argv);

    std::optional<engine::SoundBank> bank = raftline::builtInSoundBank();
    if (!recipes.empty()) {
        std::string text;
        if (!engine::readTextFile(recipes, text)) {
            std::fprintf(stderr, "raftline-sounds: %s: cannot read the file\n", recipes.c_str());
            return 1;
        }
        std::string error;
        // The file replaces the whole bank, so a built-in sound it does not contain cannot be
        // asked for by name.
        bank = engine::readSoundBank(text, error);
        if (!bank) {
            std::fprintf(stderr, "raftline-sounds: %s: %s\n", recipes.c_str(), error.c_str());
            return 1;
        }
    }
    // All names are checked first, so a misspelt one ends the run before a folder or file is made.
    for (const std::string& name : names) {
        if (bank->indexOf(name) < 0) {
            std::fprintf(stderr, "raftline-sounds: there is no sound \"%s\"\n", name.c_str());
            return 1;
        }
    }
    std::filesystem::create_directories(outDir);
    for (const engine::SoundRecipe& recipe : bank->sounds) {
        // Files come out in the bank's order, and a name given twice is still rendered once.
        if (!names.empty() && std::find(names.begin(), names.end(), recipe.name) == names.end()) continue;
        const std::vector<float> samples = engine::synthesise(recipe, bank->sampleRate);
        const std::filesystem::path path = std::filesystem::path(outDir) / (recipe.name + ".wav");
        if (!writeWav(path, samples, bank->sampleRate, recipe.loop ? loops : 1)) {
            std::fprintf(stderr, "raftline-sounds: %s: cannot write the file\n", path.c_str());
            return 1;
        }
        // Measured on the samples before writeWav clamps them, so a peak above 1.0 shows that the
        // written file is clipped.
        float peak = 0.0f;
        double energy = 0.0;
        for (const float s : samples) {
            peak = std::max(peak, std::abs(s));
            energy += static_cast<double>(s) * s;
        }
        // A sound without samples would divide by zero, so its rms is set to 0.
        const double rms = samples.empty() ? 0.0 : std::sqrt(energy / static_cast<double>(samples.size()));
        // The length printed is that of one pass, even where the file holds several.
        std::printf("%s: %.2f s, peak %.2f, rms %.3f%s\n", path.c_str(), static_cast<double>(samples.size()) / bank->sampleRate,
                    static_cast<double>(peak), rms, recipe.loop ? ", loops" : "");
    }
    return 0;
}
