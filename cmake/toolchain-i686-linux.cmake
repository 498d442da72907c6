# 32-bit x86 Linux, so the portable core runs as i686 code: its tests run under qemu-i386.
# libcrypto and libargon2 come from scripts/i686-sysroot.sh, linked statically.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
cmake_path(SET KVL_I686_SYSROOT NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../build/i686-sysroot")
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu ${KVL_I686_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(OPENSSL_ROOT_DIR ${KVL_I686_SYSROOT})
set(OPENSSL_USE_STATIC_LIBS TRUE)
# The cross libraries first: the dynamic loader would otherwise take the machine's own 32-bit
# libraries (/lib32, through its ld.so.cache), a different glibc that hangs in pthread_create.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386 -L /usr/i686-linux-gnu -E LD_LIBRARY_PATH=/usr/i686-linux-gnu/lib)
