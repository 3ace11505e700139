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
