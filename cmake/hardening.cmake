# The release build is hardened as Debian builds its packages: -O2, fortified C library calls,
# stack protector and stack-clash probes, format checks, a position-independent executable
# with its relocations read-only and bound at start (relro, now). On Windows mingw-w64's
# counterparts: a relocatable image (ASLR, high-entropy 64-bit), no executable data (DEP).
# Builds of other types keep the compiler's defaults: the sanitizer builds (RelWithDebInfo)
# have interceptors of their own for the C library's calls.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(release $<CONFIG:Release>)
add_compile_options(
  "$<${release}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2;-fstack-protector-strong>"
  -Wformat -Werror=format-security)
if(WIN32)
  # The stack protector and fortified calls come from libssp there: the driver links it in
  # when the option is on the link line too.
  add_link_options("$<${release}:-fstack-protector-strong;LINKER:--dynamicbase,--nxcompat,--high-entropy-va>")
else()
  add_compile_options("$<${release}:-fstack-clash-protection;-fPIE>")
  add_link_options("$<${release}:-pie;LINKER:-z,relro,-z,now>")
endif()

# The programs carry no .comment section (the compilers' names and versions, from every
# object and from the C++ run-time linked in): nothing at run time reads it.
function(drop_comment_section program)
  if(NOT WIN32 AND CMAKE_OBJCOPY)
    add_custom_command(TARGET ${program} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${program}> VERBATIM)
  endif()
endfunction()
