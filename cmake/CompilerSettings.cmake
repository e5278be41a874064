# The one place where the language level and the warnings are set for the whole tree.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()
add_compile_options(-Wall -Wextra -pedantic -Wnon-virtual-dtor -Woverloaded-virtual
                    -Werror=return-type)
# Text crosses between Windows-1251 bytes and QString only through the code page.
add_compile_definitions(QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
                        QT_NO_URL_CAST_FROM_STRING QT_NO_FOREACH)
# The tests' second build (scripts/test.sh): AddressSanitizer (with LeakSanitizer) and UBSan, every
# finding fatal. -O1 and line tables only: quick to build, stack traces with lines, and fast
# enough to run every core and widget test.
option(CODALUNE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(CODALUNE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer -O1 -g1)
    add_link_options(-fsanitize=address,undefined)
endif()

# The usual hardening of a Debian program: checked buffer functions, stack protector, and
# relocations made read-only at start. _FORTIFY_SOURCE needs the optimiser, so not in Debug;
# the fuzz and sanitizer builds have the sanitizers' own checks instead.
if(NOT CODALUNE_BUILD_FUZZ AND NOT CODALUNE_SANITIZE)
    add_compile_options(-fstack-protector-strong $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
    add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
