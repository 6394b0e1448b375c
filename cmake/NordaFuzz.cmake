# Fuzz targets (tests/fuzz). Each target is one source file defining
# LLVMFuzzerTestOneInput and is added with one line:
#   norda_add_fuzz_target(<name> SOURCES <files...> LIBS <targets...>)
# Its corpus lives in tests/fuzz/corpus/<name>.
#
# -DNORDA_FUZZ=ON (clang only; tests/fuzz/run.sh configures it in its own
# build directory): the whole tree is built with coverage instrumentation,
# AddressSanitizer and UndefinedBehaviorSanitizer, and each target links
# libFuzzer.
# Otherwise each target links a small driver that replays its committed
# corpus, registered as a test: every input that once crashed stays checked.
option(NORDA_FUZZ "Build the fuzz targets with libFuzzer (clang)" OFF)

if(NORDA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "NORDA_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

set(NORDA_FUZZ_CORPORA ${CMAKE_CURRENT_LIST_DIR}/../tests/fuzz/corpus)
# The targets this configuration builds, one a line, for tests/fuzz/run.sh.
set(NORDA_FUZZ_TARGET_LIST ${CMAKE_BINARY_DIR}/fuzz/targets.txt)
file(WRITE ${NORDA_FUZZ_TARGET_LIST} "")

function(norda_add_fuzz_target name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(NORDA_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${name} PRIVATE norda_fuzz_replay)
    add_test(NAME ${name}_corpus COMMAND ${name} ${NORDA_FUZZ_CORPORA}/${name})
    set_tests_properties(${name}_corpus PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime"
      TIMEOUT 600)
  endif()
  file(APPEND ${NORDA_FUZZ_TARGET_LIST} "${name}\n")
endfunction()
