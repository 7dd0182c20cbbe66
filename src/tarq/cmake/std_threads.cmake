# Stops the configuration when the C++ library has no std::thread,
# std::mutex or std::condition_variable, which the worker threads are built
# on, with a message that says what to use instead: otherwise the first
# sign would be a compile error deep in the library. The case that matters
# is MinGW-w64 built with the win32 thread model (Debian's default
# x86_64-w64-mingw32-g++ up to GCC 12), whose libstdc++ leaves them out.
include_guard(GLOBAL)
include(CheckCXXSourceCompiles)
include(CMakePushCheckState)

cmake_push_check_state(RESET)
# Compiled only, not linked: where the threads need -pthread to link,
# Threads::Threads brings it.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
check_cxx_source_compiles("#include <condition_variable>
#include <mutex>
#include <thread>
std::mutex m;
std::condition_variable cv;
void start() { std::thread t([] { std::lock_guard<std::mutex> lock(m); cv.notify_one(); }); t.join(); }"
  TARQ_HAVE_STD_THREADS)
cmake_pop_check_state()
if(NOT TARQ_HAVE_STD_THREADS)
  if(MINGW)
    message(FATAL_ERROR "tarq: this MinGW-w64 compiler (${CMAKE_CXX_COMPILER}) has no std::thread or std::mutex: "
                        "it uses the win32 thread model. Use its posix thread model variant: configure with "
                        "-DCMAKE_C_COMPILER=x86_64-w64-mingw32-gcc-posix -DCMAKE_CXX_COMPILER=x86_64-w64-mingw32-g++-posix "
                        "(cmake/toolchains/mingw64.cmake in Ombrix does), or on Debian make it the default with "
                        "update-alternatives --config x86_64-w64-mingw32-g++.")
  else()
    message(FATAL_ERROR "tarq: this compiler's C++ library (${CMAKE_CXX_COMPILER}) has no working std::thread, "
                        "std::mutex and std::condition_variable, which the library's worker threads need.")
  endif()
endif()
