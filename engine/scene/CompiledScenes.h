// CompiledScenes.h: a scene library's checked descriptions written as bytes, and read back without parsing or checking again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class SceneLibrary;

// The game's own scenes are read and checked once, when the game is built (a
// refusal stops the build with the loader's own message), and shipped as
// these bytes: the descriptions exactly as SceneLibrary::load left them (every
// template and scene, their objects, components and field values, and the
// warnings the reading gave). Reading them back is a walk over the bytes: no
// JSON text is lexed and no rule runs again, so a start costs no parse. The
// JSON files stay the designers' source; a folder given to the game
// (--scenes) is read from its JSON, checked as ever.
//
// Layout: "RLSC", a format version, then lengths and values in little-endian
// order, strings as a length and their bytes, and each field value as a kind
// byte and its value: whole numbers signed or not and other numbers as their
// double's bits, as the JSON reader left them. (MessagePack, the JSON library's
// own binary form, read back three times slower, which at a start is most of
// the cost.)
class CompiledScenes {
public:
    static constexpr std::uint32_t kVersion = 1;

    // The library's descriptions and the warnings its reading gave.
    static std::vector<std::uint8_t> write(const SceneLibrary& library, const std::vector<std::string>& warnings);

    // Fills an empty library from bytes that write() made, with component types
    // from the library's own registry, and hands back the warnings written with
    // them. Bytes that are cut short, of another version, or that name a type
    // the registry lacks are refused with one message, leaving the library as
    // it was.
    static bool read(const std::uint8_t* bytes, std::size_t size, SceneLibrary& library, std::vector<std::string>& warnings,
                     std::string& error);
};

}  // namespace engine
