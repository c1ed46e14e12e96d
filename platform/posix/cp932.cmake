# Code page 932 as Windows converts it: ToAnsi / FromAnsi over tables generated from glibc's iconv.
target_sources(morvale_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/code_page_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cp932_codec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cp932_tables.cpp
)

# The iconv scan is for the generator and the tests only: the program never calls iconv.
morvale_add_test(cp932_tests
  ${CMAKE_CURRENT_LIST_DIR}/cp932_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cp932_iconv_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cp932_iconv_scan.cpp
)

# Writes cp932_tables.cpp to standard output; built on request only.
add_executable(gen_cp932_tables EXCLUDE_FROM_ALL
  ${PROJECT_SOURCE_DIR}/tools/gen_cp932_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cp932_iconv_scan.cpp
)
target_include_directories(gen_cp932_tables PRIVATE ${PROJECT_SOURCE_DIR})
