# Build settings and helper functions shared by every component.

set(SSJSDB_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(SSJSDB_WERROR)
  list(APPEND SSJSDB_WARNINGS -Werror)
endif()
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${SSJSDB_WARNINGS}>")

if(SSJSDB_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(SSJSDB_FUZZ)
  # Coverage for libFuzzer in every library a fuzz target reaches; executables that are not fuzz
  # targets link the coverage hooks' stubs.
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()
if(SSJSDB_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# ssjsdb_component_enabled(<name> <out-var>): whether a component is part of this build.
function(ssjsdb_component_enabled name out)
  if(name IN_LIST SSJSDB_COMPONENTS)
    set(${out} ON PARENT_SCOPE)
  else()
    set(${out} OFF PARENT_SCOPE)
  endif()
endfunction()

# ssjsdb_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [ENV VAR=VALUE ...])
# A GoogleTest executable whose tests are registered with CTest one by one.
# Label "threads" marks the suites that the ThreadSanitizer run executes.
function(ssjsdb_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  set(props)
  if(T_LABELS)
    # The discovery script takes one value per property, so several labels become one joined
    # with '-' ("oracle-threads"); ctest -L matches label patterns, so -L threads still finds it.
    string(REPLACE ";" "-" labels "${T_LABELS}")
    list(APPEND props LABELS "${labels}")
  endif()
  if(T_ENV)
    list(APPEND props ENVIRONMENT "${T_ENV}")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ${props})
endfunction()

# ssjsdb_add_fuzzer(<name> SOURCES ... [LIBS ...] [CORPUS dir])
# A fuzz target defines LLVMFuzzerTestOneInput. With SSJSDB_FUZZ (clang) it is linked with
# libFuzzer; otherwise it is linked with a replay driver that feeds it its corpus files and a
# fixed series of pseudo-random inputs, and runs as an ordinary CTest test.
function(ssjsdb_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(SSJSDB_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY SSJSDB_FUZZERS "$<TARGET_FILE:${name}>|${F_CORPUS}")
  else()
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/fuzz_replay_main.cpp)
    add_test(NAME ${name} COMMAND ${name} ${F_CORPUS})
    set_tests_properties(${name} PROPERTIES LABELS fuzz-replay)
  endif()
endfunction()
