# The Windows build's tests, run on Linux through Wine, in a Wine prefix that the test run
# creates before any test starts and removes at its end.
set(wine_prefix ${CMAKE_BINARY_DIR}/wine-prefix)
set(wine /usr/lib/wine/wine64)
set(wine_environment
  FAKETIME_LIBRARY=${FAKETIME_LIBRARY}
  WINEPREFIX=${wine_prefix}
  WINEDEBUG=-all
  WINEDLLOVERRIDES=mscoree,mshtml= # no offers to install .NET or a browser engine
)

add_test(NAME wine_prefix_create
  COMMAND sh -c "rm -rf '${wine_prefix}' && ${wine} wineboot --init && /usr/lib/wine/wineserver -w")
add_test(NAME wine_prefix_remove
  COMMAND sh -c "/usr/lib/wine/wineserver -k; rm -rf '${wine_prefix}'")
set_tests_properties(wine_prefix_create PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine_prefix_remove PROPERTIES FIXTURES_CLEANUP wine)

# Linked like qotd.exe, so that Wine needs no runtime DLLs beside them.
target_link_options(unit_tests PRIVATE -static)
add_test(NAME windows_unit_tests COMMAND unit_tests)

# The executables as Windows reads them: their manifests and versions, and the zip's copies
# stripped.
add_test(NAME windows_executable
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/windows_executable_test.py
    $<TARGET_FILE_DIR:qotd> ${CMAKE_BINARY_DIR}/${windows_zip} ${PROJECT_VERSION})

add_test(NAME windows_end_to_end
  COMMAND ./windows_end_to_end_test.sh ${CMAKE_BINARY_DIR}/${windows_zip} ${wine}
  WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})

add_test(NAME windows_tools
  COMMAND ./windows_tools_test.sh ${CMAKE_BINARY_DIR}/${windows_zip} ${wine}
  WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})

set_tests_properties(wine_prefix_create wine_prefix_remove windows_unit_tests windows_end_to_end
  windows_tools PROPERTIES ENVIRONMENT "${wine_environment}")

# The installer, in a Wine prefix of the test's own.
if(TARGET msi)
  add_test(NAME windows_installer
    COMMAND ./windows_installer_test.sh ${CMAKE_BINARY_DIR}/${windows_msi} ${wine}
      ${CMAKE_BINARY_DIR}/msi ${PROJECT_VERSION}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set_tests_properties(windows_installer PROPERTIES
    ENVIRONMENT "FAKETIME_LIBRARY=${FAKETIME_LIBRARY}")
endif()
get_property(windows_tests DIRECTORY PROPERTY TESTS)
set_tests_properties(${windows_tests} PROPERTIES ${WINDOWS})
# All use the one prefix, and the end-to-end test restarts its Wine session.
set_tests_properties(windows_unit_tests windows_end_to_end windows_tools PROPERTIES
  FIXTURES_REQUIRED wine RESOURCE_LOCK wine_prefix)
