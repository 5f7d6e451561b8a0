# MakeSceneFolderSeed.cmake: writes a scene folder as the scene fuzzer reads
# it, one JSON object: {"level": N, "seed": S, "files": {"<path>": "<text>", ...}},
# paths relative to ROOT, into FOLDER. One input per level, so the fuzzer starts
# from a hand-built stage, a tutorial stage and a random stage.
string(REPLACE "|" ";" FILE_LIST "${FILES}")
list(SORT FILE_LIST)
set(files "")
foreach(file IN LISTS FILE_LIST)
    file(RELATIVE_PATH rel "${ROOT}" "${file}")
    file(READ "${file}" text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    string(REPLACE "\n" "\\n" text "${text}")
    string(REPLACE "\r" "\\r" text "${text}")
    string(REPLACE "\t" "\\t" text "${text}")
    if(files)
        string(APPEND files ",\n")
    endif()
    string(APPEND files "  \"${rel}\": \"${text}\"")
endforeach()
file(MAKE_DIRECTORY "${FOLDER}")
foreach(level 1 4 31)
    set(seed "${FOLDER}/shipped-scenes-level${level}.json")
    file(WRITE "${seed}.tmp" "{\"level\": ${level}, \"seed\": 7, \"files\": {\n${files}\n}}\n")
    file(COPY_FILE "${seed}.tmp" "${seed}" ONLY_IF_DIFFERENT)
    file(REMOVE "${seed}.tmp")
endforeach()
# Outside the folder, so that the fuzzer never reads it as an input.
file(TOUCH "${STAMP}")
