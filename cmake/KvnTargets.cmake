# One static library per subsystem folder, built from every .cpp in that folder.
# A folder with no sources yet becomes an interface library, so that a subsystem can
# publish headers before its first source lands.
#
#   kvn_library(NAME name [QT] [DIRS dir...] DEPS dep...)
# DIRS (relative to src/) gathers the sources of several folders into one library, as the
# widget layer does with the ui/ folders of its subsystems.
function(kvn_library)
  cmake_parse_arguments(ARG "QT" "NAME" "DEPS;DIRS" ${ARGN})
  if(ARG_DIRS)
    set(_sources)
    foreach(d ${ARG_DIRS})
      file(GLOB _dir_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${d}/*.cpp)
      list(APPEND _sources ${_dir_sources})
    endforeach()
  else()
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(_sources)
    add_library(${ARG_NAME} STATIC ${_sources})
    target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
    if(NOT ARG_QT)
      set_target_properties(${ARG_NAME} PROPERTIES AUTOMOC OFF)
    endif()
  else()
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One test executable per folder of tests/, from every .cpp in it.
#   kvn_tests(NAME name DEPS dep...)
function(kvn_tests)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(${ARG_NAME} ${_sources})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${ARG_NAME} PRIVATE
    KVN_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KVN_DEMO_HOME="${PROJECT_SOURCE_DIR}/demo/home")
  gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
