# cmake -DINPUT=FILE -DOUTPUT=FILE.cpp -DSYMBOL=NAME -P embed_text.cmake
#
# Writes a C++ source that defines sim::NAME (the bytes of FILE) and
# sim::NAMESize. The bytes go in as character escapes, so no character of the text can
# end a literal early.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
# Break the array into lines of 16 bytes for anyone who opens the file.
string(REGEX REPLACE "(('[^']+',){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT} by embed_text.cmake; do not edit.\n"
  "#include <cstddef>\n\n"
  "namespace sim {\n\n"
  "extern const char ${SYMBOL}[];\n"
  "extern const size_t ${SYMBOL}Size;\n\n"
  "const char ${SYMBOL}[] = {\n    ${bytes}0};\n"
  "const size_t ${SYMBOL}Size = ${size};\n\n"
  "}  // namespace sim\n")
# Only a changed text touches the output, so nothing rebuilds needlessly.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
