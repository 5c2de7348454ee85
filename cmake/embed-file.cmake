# cmake -DINPUT=file -DOUTPUT=header -DNAME=kName -P embed-file.cmake: writes a header that
# holds the file's bytes as `static const char NAME[]` (NUL-terminated), so that a program
# carries a text file of the source tree without reading it at run time.
file(READ "${INPUT}" bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
# A line of the header for each line of the file.
string(REPLACE "'\\x0a'," "'\\x0a',\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
     "// Made by cmake/embed-file.cmake; do not edit.\n"
     "static const char ${NAME}[] = {\n    ${bytes}'\\0'};\n")
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${OUTPUT}.tmp" "${OUTPUT}")
