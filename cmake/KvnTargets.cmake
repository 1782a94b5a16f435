# One static library per subsystem folder, built from every .cpp in that folder.
# A folder with no sources yet becomes an interface library, so that a subsystem can
# publish headers before its first source lands.
#
#   kvn_library(NAME name [QT] [DIRS dir...] DEPS dep...)
# DIRS (relative to src/) gathers the sources of several folders into one library, as the
# widget layer does with the folders of src/ui/.
#
# A library of one folder (core or station layer) sees only its own folder and those of the
# libraries it names in DEPS: its include root in the build tree holds a single link,
# "<folder>", to its folder, and the roots of its dependencies come with
# target_link_libraries. An include of a folder it does not depend on (an upward include,
# such as setup/ including station/) then fails to compile. The widget layer (DIRS) sees
# all of src/.
function(_kvn_include_root out)
  file(RELATIVE_PATH _folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(_root ${PROJECT_BINARY_DIR}/include-roots/${_folder})
  file(MAKE_DIRECTORY ${_root})
  # A nested folder (a/b) needs its parents in the root before its link.
  get_filename_component(_parent ${_root}/${_folder} DIRECTORY)
  file(MAKE_DIRECTORY ${_parent})
  if(NOT IS_SYMLINK ${_root}/${_folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${_root}/${_folder} SYMBOLIC)
  endif()
  set(${out} ${_root} PARENT_SCOPE)
endfunction()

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
  if(ARG_DIRS)
    set(_include ${PROJECT_SOURCE_DIR}/src)
  else()
    _kvn_include_root(_include)
  endif()
  if(_sources)
    add_library(${ARG_NAME} STATIC ${_sources})
    target_include_directories(${ARG_NAME} PUBLIC ${_include})
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
    if(NOT ARG_QT)
      set_target_properties(${ARG_NAME} PROPERTIES AUTOMOC OFF)
    endif()
  else()
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE ${_include})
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
