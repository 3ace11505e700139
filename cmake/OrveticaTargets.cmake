# Source files are gathered by folder, so a new unit only needs its files.
function(orvetica_sources out_var dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

# A test or benchmark links a peer library and compiles its comparison only
# when both the target and the peer are there.
function(orvetica_use_peer target peer define)
  if(TARGET ${target} AND TARGET ${peer})
    target_link_libraries(${target} PRIVATE ${peer})
    target_compile_definitions(${target} PRIVATE ${define})
  endif()
endfunction()

# The build's shape keeps a cold build of the whole tree on two cores far
# inside CI's limit (scripts/build-times shows where the time goes):
# - the libraries and the test programs compile in unity batches, so the
#   headers of a batch are parsed and their inline code generated once, not
#   once per source;
# - the test and benchmark programs share a precompiled header of the
#   system and third-party headers they all use (the standard library,
#   GoogleTest, Google Benchmark, Qt);
# - the widget tests build into one program per folder (a test class
#   registers itself and ctest runs each class apart), so a folder pays once
#   for moc's set-up, the link and AUTOMOC's collected source — which loads
#   no precompiled header, as it is empty;
# - tests are optimised lightly and carry line tables only: a failing test
#   still reports its file and line, a crash its stack;
# - mold (else lld) links when installed.
# Names at file scope in a source must therefore be unique within its target
# (scripts/check-unity finds those that are not), and a new test file needs
# no CMake: the folder globs find it (README.md, "Keeping the build fast").
option(ORVETICA_UNITY "Compile each target in unity batches" ON)
set(ORVETICA_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")
option(ORVETICA_PCH "Precompile the headers every source of a target uses" ON)

function(orvetica_unity target)
  if(ORVETICA_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORVETICA_UNITY_BATCH})
  endif()
endfunction()

# Sources that must not share a unity batch compile on their own: those with
# code for AVX2 processors (an inline function of a header they include after
# OV_AVX2_BEGIN would be compiled for AVX2 for the whole batch), and those
# that include FreeImage.h (it declares INT64 unlike LibRaw's headers) or the
# kernel's termbits.h (its termios clashes with the C library's).
function(orvetica_unity_alone target)
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    if(source MATCHES "\\.cpp$")
      file(STRINGS ${source} alone REGEX "^OV_AVX2_BEGIN|^#include <FreeImage.h>|^#include <asm/termbits.h>")
      if(alone)
        set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
endfunction()

# The standard headers nearly every source includes.
set(ORVETICA_STD_HEADERS <algorithm> <array> <atomic> <cmath> <cstdint> <cstring> <functional> <map>
  <memory> <mutex> <optional> <string> <string_view> <utility> <vector>)

# Target precompiles Headers, or takes the header precompiled for Donor
# (same compiler flags) when Donor is given as REUSE_FROM.
function(orvetica_pch target)
  if(NOT ORVETICA_PCH)
    return()
  endif()
  cmake_parse_arguments(PCH "" "REUSE_FROM" "" ${ARGN})
  if(PCH_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${PCH_REUSE_FROM})
  else()
    target_precompile_headers(${target} PRIVATE ${PCH_UNPARSED_ARGUMENTS})
  endif()
endfunction()

# A target that only precompiles Headers for the targets of one kind: it has
# the flags they all share and none of their own definitions (a header
# precompiled with a macro defined is refused where it is not). The others
# take it with orvetica_pch(<target> REUSE_FROM Name).
function(orvetica_pch_donor name)
  cmake_parse_arguments(DONOR "" "FLAGS" "LINK;HEADERS" ${ARGN})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "")
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE ${DONOR_LINK})
  if(DONOR_FLAGS)
    cmake_language(CALL ${DONOR_FLAGS} ${name})
  endif()
  orvetica_pch(${name} ${DONOR_HEADERS})
endfunction()

# Tests and benchmarks: a failing test needs its file and line, not the
# values of its variables; benchmarks keep the program's optimisation.
# GCC 12 forgets that the standard headers are system headers when they come
# from a precompiled header, so its known false array-bounds and
# string-overflow findings inside <string> surface there; the programs that
# take one leave those warnings out.
set(ORVETICA_PCH_QUIET -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict)
function(orvetica_test_flags target)
  target_compile_options(${target} PRIVATE -O1 -g1)
  if(ORVETICA_PCH)
    target_compile_options(${target} PRIVATE ${ORVETICA_PCH_QUIET})
  endif()
endfunction()
function(orvetica_bench_flags target)
  target_compile_options(${target} PRIVATE -g1)
  # The library's debug information would make each benchmark some 100 MB
  # (eight gigabytes for all of them) and its link slow; a profile needs
  # only the symbols.
  target_link_options(${target} PRIVATE LINKER:--strip-debug)
  if(ORVETICA_PCH)
    target_compile_options(${target} PRIVATE ${ORVETICA_PCH_QUIET})
  endif()
endfunction()
