# The protections a released build carries, as Debian's hardening-check
# verifies them. Off by default because _FORTIFY_SOURCE needs an optimised
# build and the checks cost a little speed.
option(ZAPPOMAT_HARDENING "Build with stack, fortify, PIE and RELRO protections" OFF)

if(ZAPPOMAT_HARDENING)
    include(CheckCXXCompilerFlag)
    include(CheckPIESupported)

    check_pie_supported(LANGUAGES CXX)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)

    add_compile_options(-fstack-protector-strong)
    # Probing large stack frames and control-flow protection exist only on
    # some targets; elsewhere the flags would break the build.
    check_cxx_compiler_flag(-fstack-clash-protection ZAPPOMAT_HAS_STACK_CLASH)
    if(ZAPPOMAT_HAS_STACK_CLASH)
        add_compile_options(-fstack-clash-protection)
    endif()
    check_cxx_compiler_flag(-fcf-protection ZAPPOMAT_HAS_CF_PROTECTION)
    if(ZAPPOMAT_HAS_CF_PROTECTION)
        add_compile_options(-fcf-protection)
    endif()

    # Only optimised builds: glibc warns, and so fails a -Werror build, if
    # fortification meets an unoptimised one. A toolchain may predefine
    # another level, hence the -U.
    add_compile_options(
        "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>")

    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
