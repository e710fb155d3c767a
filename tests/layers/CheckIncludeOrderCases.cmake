# The include-order check on small source trees, one per case (a test):
#   cmake -DCHECK=<cmake/CheckIncludeOrder.cmake> -DWORK_DIR=<scratch folder> -P this file
# Each case writes a tree in the views' shape, with the folders the build would compile from,
# changes or adds a few files, runs the check and compares what it says with what it should.

cmake_minimum_required(VERSION 3.25)

if(NOT CHECK OR NOT WORK_DIR)
  message(FATAL_ERROR "CHECK and WORK_DIR are not set")
endif()

# A tree that keeps the order: a shared layer, two features of the views (one with a logic/
# folder), a program screen, the program's assembly and the application's windows; angle
# brackets for headers of other libraries and of the layers below.
set(base_files
    views/core/pd_core.h "#pragma once\n"
    views/pages/pg_page.h "#pragma once\n#include \"pd_core.h\"\n"
    views/pages/logic/pc_page.h "#pragma once\n#include <pd_core.h>\n"
    views/pages/pg_page.cpp "#include \"pg_page.h\"\n#include <pc_page.h>\n"
    views/instrument/frm_view.h "#pragma once\n#include <QString>\n"
    views/instrument/logic/pd_nav.h "#pragma once\n#include <pd_modbus.h>\n#include <vector>\n"
    views/instrument/frm_view.cpp "#include \"frm_view.h\"\n#include <pd_nav.h>\n"
    app/welcome/frm_welcome.h "#pragma once\n#include <pd_core.h>\n"
    app/assembly/pd_assembly.cpp "#include <pg_page.h>\n#include \"frm_view.h\"\n#include <frm_welcome.h>\n"
    app/ui/frm_main.cpp "#include \"pd_assembly.h\"\n#include <frm_view.h>\n")
set(base_folders views/core views/pages/logic views/instrument/logic views views/pages
                 views/instrument app/welcome app/assembly app/ui)

set(cases 0)
set(wrong 0)
# check_case(<name> [FILES <path> <text> ...] [FOLDERS <folder> ...] PASSES | FAILS <line>)
# FILES replace or add files of the base tree, FOLDERS add folders to the build's; FAILS names
# a line the check prints.
function(check_case name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "PASSES" "FAILS" "FILES;FOLDERS")
  set(tree "${WORK_DIR}/${name}")
  file(REMOVE_RECURSE "${tree}")
  set(files ${base_files} ${arg_FILES})
  list(LENGTH files n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET files ${i} path)
    list(GET files ${j} text)
    file(WRITE "${tree}/${path}" "${text}")
  endforeach()
  string(JOIN "," folders ${base_folders} ${arg_FOLDERS})
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DFOLDERS=${folders} -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(ok FALSE)
  if(arg_PASSES)
    set(expected "passed")
    if(rc EQUAL 0)
      set(ok TRUE)
    endif()
  else()
    set(expected "failed saying \"${arg_FAILS}\"")
    string(FIND "${out}" "${arg_FAILS}" at)
    if(NOT rc EQUAL 0 AND at GREATER_EQUAL 0)
      set(ok TRUE)
    endif()
  endif()
  math(EXPR cases "${cases} + 1")
  set(cases ${cases} PARENT_SCOPE)
  if(ok)
    message("${name}: ${expected}, as it should")
  else()
    math(EXPR wrong "${wrong} + 1")
    set(wrong ${wrong} PARENT_SCOPE)
    message("${name}: should have ${expected}; the check returned ${rc} and said:\n${out}")
  endif()
endfunction()

check_case(TheSmallTreeKeepsItsOrder PASSES)

# Includes across the order, in either spelling.
check_case(
  AFeatureIncludesAnotherFeaturesHeaderInQuotes
  FILES views/instrument/frm_view.cpp "#include \"frm_view.h\"\n#include \"pg_page.h\"\n"
  FAILS "views/instrument/frm_view.cpp: includes \"pg_page.h\" of views/pages, which is not below views/instrument")
check_case(
  AFeatureIncludesAnotherFeaturesHeaderInAngleBrackets
  FILES views/instrument/frm_view.cpp "#include \"frm_view.h\"\n#include <pg_page.h>\n"
  FAILS "views/instrument/frm_view.cpp: includes <pg_page.h> of views/pages, which is not below views/instrument")
check_case(
  AFeaturesLogicIncludesAnotherFeaturesLogicInAngleBrackets
  FILES views/instrument/logic/pd_nav.h "#pragma once\n  #  include <pc_page.h>\n"
  FAILS "views/instrument/logic/pd_nav.h: includes <pc_page.h> of views/pages, which is not below views/instrument")
check_case(
  ASharedLayerIncludesAFeaturesHeaderInAngleBrackets
  FILES views/core/pd_core.h "#pragma once\n#include <frm_view.h>\n"
  FAILS "views/core/pd_core.h: includes <frm_view.h> of views/instrument, which is not below views/core")
check_case(
  AProgramScreenIncludesTheAssemblysHeaderInAngleBrackets
  FILES app/assembly/pd_assembly.h "#pragma once\n"
        app/welcome/frm_welcome.cpp "#include <pd_assembly.h>\n"
  FAILS "app/welcome/frm_welcome.cpp: includes <pd_assembly.h> of app/assembly, which is not below app/welcome")

# The views sit below the program: no file under views/ reaches a header under app/.
check_case(
  AViewIncludesAProgramScreensHeader
  FILES views/instrument/frm_view.cpp "#include \"frm_view.h\"\n#include <frm_welcome.h>\n"
  FAILS "views/instrument/frm_view.cpp: includes <frm_welcome.h> of app/welcome; the views never include the program's headers")

# Folders without a layer, whether the build compiles them or they only lie on disk.
check_case(
  ANewFolderTheBuildCompilesUnderTheViews
  FILES views/charts/pd_chart.cpp "#include <pg_page.h>\n"
  FOLDERS views/charts
  FAILS "views/charts: a folder with no layer in the views' include order")
check_case(
  ANewFolderOnDiskUnderTheViews
  FILES views/charts/pd_chart.cpp "#include <pg_page.h>\n"
  FAILS "views/charts: a folder with no layer in the views' include order")
check_case(
  ANewFolderOnlyTheBuildKnows
  FOLDERS views/charts
  FAILS "views/charts: a folder with no layer in the views' include order")
check_case(
  ANewFolderUnderTheApplication
  FILES app/reports/frm_report.cpp "#include <frm_view.h>\n"
  FAILS "app/reports: a folder with no layer in the views' include order")
check_case(
  AFolderInsideAFeatureOtherThanItsLogic
  FILES views/pages/extra/pg_extra.cpp "#include <frm_view.h>\n"
  FAILS "views/pages/extra: a folder with no layer in the views' include order")
check_case(
  ASourceFileDirectlyUnderTheViews
  FILES views/pd_loose.cpp "#include <frm_view.h>\n"
  FAILS "views: a folder with no layer in the views' include order")
check_case(
  ASourceFileDirectlyUnderTheApplication
  FILES app/pd_loose.cpp "#include <frm_view.h>\n"
  FAILS "app: a folder with no layer in the views' include order")

# Headers are found by name, so a name lives in one folder only.
check_case(
  AHeaderNameInTwoFolders
  FILES views/instrument/logic/pd_core.h "#pragma once\n"
  FAILS "pd_core.h lives in two folders")

if(wrong GREATER 0)
  message(FATAL_ERROR "${wrong} of ${cases} cases went otherwise than they should")
endif()
message("All ${cases} cases went as they should")
