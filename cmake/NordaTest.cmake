# norda_add_test(<name> SOURCES <files...> LIBS <targets...>)
# Builds a GoogleTest executable into build/tests and registers it with CTest,
# headless (offscreen Qt, private runtime dir).
function(norda_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime;NORDA_BUILD_DIR=${CMAKE_BINARY_DIR};NORDA_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    TIMEOUT 600)
endfunction()

# norda_test_uses_postgres(<name>): the test runs (also) on the test run's
# private PostgreSQL server; testsupport::postgresServer() finds it.
function(norda_test_uses_postgres name)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "NORDA_TEST_POSTGRES=${CMAKE_BINARY_DIR}/pg-cluster/connection")
  set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED postgres)
endfunction()
