# GoogleTest for the tests: Debian's packaged library in the Linux build. There
# is no mingw-w64 package of it, so the Windows build compiles Debian's source
# package (/usr/src/googletest) with its own toolchain, into the build folder.
# Either way the targets are GTest::gtest, GTest::gtest_main and GTest::gmock.
if(CMAKE_CROSSCOMPILING AND WIN32)
  set(FENDORIN_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  add_subdirectory(${FENDORIN_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()
