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

morvale_add_test(ini_tests
  ini_edit_test.cpp
  ini_file_test.cpp
  ini_header_search_test.cpp
  ini_read_test.cpp
  ini_utf16_test.cpp
  profile_functions_posix_test.cpp
)
