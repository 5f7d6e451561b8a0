# StampServiceWorker.cmake: writes sw.js with the build's stamp (a digest of the wasm module).
file(MD5 "${WASM}" digest)
string(SUBSTRING "${digest}" 0 12 stamp)
file(READ "${IN}" text)
string(REPLACE "@BUILD_STAMP@" "${stamp}" text "${text}")
file(WRITE "${OUT}.tmp" "${text}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
