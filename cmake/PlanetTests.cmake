# How the build declares its test suites.
#
# A suite that needs a tool the machine lacks is left out with one line, or,
# where PLANET_REQUIRE_SUITES is on (the presets scripts/test runs), stops the
# configure with the Debian package that brings the tool, so that no suite can
# go missing from a test run unseen.
#
# Every test has a time limit that fits it, so that a hang fails that one test
# quickly instead of holding up the whole run.

option(PLANET_REQUIRE_SUITES "Stop the configure when a test suite's tool is missing, instead of leaving the suite out" OFF)

# planet_suite_missing(MESSAGE PACKAGE...): MESSAGE says what is missing and
# what is left out ("nasm not found: PLANET.COM is left out").
function(planet_suite_missing message)
  if(PLANET_REQUIRE_SUITES)
    list(JOIN ARGN " " packages)
    message(FATAL_ERROR "${message}; install the Debian package ${packages} "
                        "(apt-get install ${packages}), or configure with -DPLANET_REQUIRE_SUITES=OFF")
  endif()
  message(STATUS "${message}")
endfunction()

# planet_discover_tests(TARGET PREFIX TIMEOUT [LABELS ...]): the GoogleTest
# cases of TARGET as ctest tests named PREFIX.Suite.Case. A parameterised case
# is named by its instance's own name alone, never by its parameter's bytes, so
# that the names are the same in every build.
function(planet_discover_tests target prefix timeout)
  set(properties TIMEOUT ${timeout})
  if(ARGN)
    list(APPEND properties LABELS "${ARGN}")
  endif()
  gtest_discover_tests(${target} TEST_PREFIX ${prefix}. NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60
                       PROPERTIES ${properties})
endfunction()

# A Linux build of this tree that holds the programs (the release preset's
# build/release): given, a cross build's tests take their Linux tools from
# it rather than building the same tools once more for themselves.
set(PLANET_LINUX_BUILD "" CACHE PATH "A Linux build of this tree whose programs a cross build's tests use")

# set_linux_build(): LINUX_BUILD, the folder the Linux tools of a cross build
# are in: PLANET_LINUX_BUILD, or a build of their own beside the cross build.
macro(set_linux_build)
  if(PLANET_LINUX_BUILD)
    set(LINUX_BUILD ${PLANET_LINUX_BUILD})
  else()
    set(LINUX_BUILD ${CMAKE_CURRENT_BINARY_DIR}/linux)
  endif()
endmacro()

# add_linux_tools(TARGETS PRODUCTS [CMAKE_ARG...]): the target linux_tools,
# which builds TARGETS of this tree for the build machine in
# ${LINUX_BUILD} as the release preset builds them, for a cross build's
# tests to compare with (and for PLANET.COM, whose palette include is written
# by a program that must run on the build machine). Through make's own
# variable the nested build shares make's job slots. With PLANET_LINUX_BUILD
# the targets are brought up to date in that build instead (once its own
# build is done, nothing is left to make but what only cross builds ask for);
# two cross builds on the one Linux build must not run at once.
function(add_linux_tools targets products)
  if(PLANET_LINUX_BUILD)
    add_custom_target(linux_tools
      COMMAND ${CMAKE_COMMAND} --build ${PLANET_LINUX_BUILD} --target ${targets}
      BYPRODUCTS ${products}
      COMMENT "Bringing the Linux tools up to date in ${PLANET_LINUX_BUILD}"
      VERBATIM)
    return()
  endif()
  include(ExternalProject)
  if(CMAKE_GENERATOR MATCHES "Makefiles")
    set(build_command $(MAKE) -C <BINARY_DIR> ${targets})
  else()
    set(build_command ${CMAKE_COMMAND} --build <BINARY_DIR> --target ${targets})
  endif()
  ExternalProject_Add(linux_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${LINUX_BUILD}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DPLANET_BENCH=OFF -DPLANET_FUZZ=OFF
               -DPLANET_WERROR=${PLANET_WERROR} ${ARGN}
    BUILD_COMMAND ${build_command}
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${products}
    INSTALL_COMMAND "")
endfunction()
