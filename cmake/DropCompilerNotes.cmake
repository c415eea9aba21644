# Run by CPack before it packs: takes the compiler's version notes (the
# .comment and .note sections, of no use to anyone running the programs) out
# of the stripped programs, as Debian's own packaging does.
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_QZGFX_OBJCOPY} --remove-section=.comment --remove-section=.note ${program}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
