# Turns a text file into a C++ source that holds it, so that the page can
# inline it without any file beside the program:
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=function -P embed_text.cmake
# The text goes in raw string literals of at most 32000 bytes each, below
# the length a compiler has to accept for one literal.
file(READ "${INPUT}" text)
set(delimiter "grovet_embedded")
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw string delimiter )${delimiter}\"")
endif()
get_filename_component(source_name "${INPUT}" NAME)
set(out "// Generated at build time from ${source_name}; do not edit.\n#include <string>\n\nnamespace grovet {\n\n")
string(APPEND out "const std::string& ${NAME}() {\n    static const char* const chunks[] = {\n")
string(LENGTH "${text}" length)
set(offset 0)
while(offset LESS length)
  string(SUBSTRING "${text}" ${offset} 32000 chunk)
  string(APPEND out "        R\"${delimiter}(${chunk})${delimiter}\",\n")
  math(EXPR offset "${offset} + 32000")
endwhile()
string(APPEND out "        nullptr};\n    static const std::string text = [] {\n        std::string t;\n")
string(APPEND out "        for (const char* const* c = chunks; *c; ++c) t += *c;\n        return t;\n    }();\n")
string(APPEND out "    return text;\n}\n\n}  // namespace grovet\n")
file(WRITE "${OUTPUT}.part" "${out}")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
