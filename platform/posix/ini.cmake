# The private-profile engine: a pure layer over bytes (ini_bytes, ini_name, ini_scan,
# ini_header_search, ini_list, ini_read, ini_edit, ini_utf16), a file layer (ini_file_bytes,
# ini_file_ops, ini_file) and the five functions.
target_sources(morvale_core PRIVATE
  ini_bytes.cpp
  ini_edit.cpp
  ini_file.cpp
  ini_file_ops.cpp
  ini_header_search.cpp
  ini_list.cpp
  ini_name.cpp
  ini_read.cpp
  ini_scan.cpp
  ini_utf16.cpp
  profile_functions_posix.cpp
)

# A file layer that records its calls and fails chosen ones, for the file layer's tests and the
# fault drills.
if(MORVALE_BUILD_TESTS)
  add_library(morvale_ini_faulty_file_ops STATIC ${CMAKE_CURRENT_LIST_DIR}/ini_faulty_file_ops.cpp)
  target_link_libraries(morvale_ini_faulty_file_ops PUBLIC morvale_core)
endif()

morvale_add_test(ini_tests
  ini_edit_test.cpp
  ini_file_test.cpp
  ini_header_search_test.cpp
  ini_read_test.cpp
  ini_utf16_test.cpp
  profile_functions_posix_test.cpp
)
if(TARGET ini_tests)
  target_link_libraries(ini_tests PRIVATE morvale_ini_faulty_file_ops)
endif()
