# Service contract generation (format: services/CONTRACTS.md).
# The generator needs only the standard library of Python 3 (Debian: python3).
if(NOT Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3)  # Debian's own, not a user-installed one
endif()
find_package(Python3 3.9 REQUIRED COMPONENTS Interpreter)

set(NORDA_CONTRACT_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/../services/generate_contract.py)
set(NORDA_ENUMERATIONS ${CMAKE_CURRENT_LIST_DIR}/../services/enumerations.contract)

# norda_generate_contract(<contract file> <output dir> <sources variable>)
# Generates <output dir>/<Module>/<Module>.h and .cpp at build time (the
# module name is the contract file's base name) and appends them to the
# sources variable.
function(norda_generate_contract contract outdir sources_var)
  get_filename_component(name ${contract} NAME_WE)
  add_custom_command(
    OUTPUT ${outdir}/${name}/${name}.h ${outdir}/${name}/${name}.cpp
    COMMAND ${Python3_EXECUTABLE} ${NORDA_CONTRACT_GENERATOR} --enumerations ${NORDA_ENUMERATIONS}
            --contract ${contract} --out ${outdir}
    DEPENDS ${NORDA_CONTRACT_GENERATOR} ${NORDA_ENUMERATIONS} ${contract}
    COMMENT "Generating service module ${name}"
    VERBATIM)
  set(${sources_var} ${${sources_var}} ${outdir}/${name}/${name}.h ${outdir}/${name}/${name}.cpp PARENT_SCOPE)
endfunction()
