# Checks the dependency rules of the source layout (run by ctest as "layout_rules"):
#  - nothing in src/core includes src/gui;
#  - src/core/common includes nothing of ours above it;
#  - src/core/store includes only src/core/common besides itself, and its rooms (a file pair, or a header
#    alone) stand on floors: a file includes store files of its own room and of the floors below its own,
#    never of another room on its floor or of a floor above (store_floors below); every file of the
#    store stands on a floor;
#  - the shared window folders (src/gui/widgets, src/gui/dialogs, src/gui/pdf) include only
#    src/core and each other: no feature folder of src/gui, not the main window;
#  - src/gui/mainwindow includes only src/core, the shared window folders and itself: the main
#    window knows no feature (the features bind themselves to it);
#  - only src/gui/app (the composition of the main window with its features) and src/app (the
#    program's entry) include src/gui/app;
#  - Qt's file dialog is included only by src/gui/dialogs/FileDialogs.cpp: every file and folder
#    choice of the programs goes through it (Qt's own dialog with German date and size columns).
# cmake -DSOURCE_DIR=<checkout> -P cmake/CheckLayout.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not given")
endif()

# check_includes(<folder below src/> ONLY|NEVER <include prefixes...>): every quoted include of our
# own (one with a folder in front) must start with one of the prefixes (ONLY), or none of them (NEVER).
function(check_includes folder mode)
  set(prefixes ${ARGN})
  file(GLOB_RECURSE files "${SOURCE_DIR}/src/${folder}/*.h" "${SOURCE_DIR}/src/${folder}/*.cpp")
  foreach(f IN LISTS files)
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"]+/[^\"]+\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" inc "${line}")
      set(matched FALSE)
      foreach(prefix IN LISTS prefixes)
        string(FIND "${inc}" "${prefix}" pos)
        if(pos EQUAL 0)
          set(matched TRUE)
        endif()
      endforeach()
      if((mode STREQUAL "ONLY" AND NOT matched) OR (mode STREQUAL "NEVER" AND matched))
        file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
        set_property(GLOBAL APPEND_STRING PROPERTY layout_violations "\n  ${rel} includes \"${inc}\"")
      endif()
    endforeach()
  endforeach()
endfunction()

check_includes(core ONLY "core/")
check_includes(core/common ONLY "core/common/")
check_includes(core/store ONLY "core/common/" "core/store/")

# The floors of src/core/store, from the ground up; each a list of rooms (file names without .h/.cpp).
set(store_floors
  # the lock files' names, waits and limits; the file operations behind the seam of system calls; the
  # German texts of the locks; the grid layouts; the removal turn's protocol as a table of its steps; what a
  # folder answered when its lock could not be had
  "LockConstants LockFiles LockMessages GridLayouts TurnSteps FolderTrouble"
  # the lock file's format and reader; a company's folder; the registry of this program's own locks
  "LockHolder CompanyFolder OwnLocks"
  # the removal turn
  "LockTurn"
  # the owner's give-back under its linked turn
  "GiveBackTurn"
  # taking, waiting for and giving back the folder and record locks
  "Locks"
  # the lift after the user's "Ja"; the look at a record's lock before a write; the readers
  "LockLift RecordLockCheck RecordReaders"
  # the lock dialogs, which offer the lift
  "LockDialogs"
  # the list tabs' record-lock bracket, which shows the dialogs; ids and document numbers
  "RecordLockBracket RecordIds"
  # the writers
  "RecordWriters")
set(floor 1)
foreach(rooms IN LISTS store_floors)
  separate_arguments(rooms)
  foreach(room IN LISTS rooms)
    set(store_floor_of_${room} ${floor})
  endforeach()
  math(EXPR floor "${floor} + 1")
endforeach()
file(GLOB store_files "${SOURCE_DIR}/src/core/store/*.h" "${SOURCE_DIR}/src/core/store/*.cpp")
foreach(f IN LISTS store_files)
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
  get_filename_component(room "${f}" NAME_WE)
  if(NOT DEFINED store_floor_of_${room})
    set_property(GLOBAL APPEND_STRING PROPERTY layout_violations
      "\n  ${rel} stands on no floor of the store (add its room to store_floors in cmake/CheckLayout.cmake)")
    continue()
  endif()
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"core/store/[^\"]+\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"core/store/([^\"./]+)\\.h\".*" "\\1" included "${line}")
    if(included STREQUAL room)
      continue()
    endif()
    if(NOT DEFINED store_floor_of_${included})
      set_property(GLOBAL APPEND_STRING PROPERTY layout_violations
        "\n  ${rel} includes \"core/store/${included}.h\", which stands on no floor of the store")
    elseif(NOT store_floor_of_${included} LESS store_floor_of_${room})
      set_property(GLOBAL APPEND_STRING PROPERTY layout_violations
        "\n  ${rel} (floor ${store_floor_of_${room}}) includes \"core/store/${included}.h\" (floor ${store_floor_of_${included}}): a store file includes only its own room and the floors below")
    endif()
  endforeach()
endforeach()

# The window folders that every feature may use; they are no feature themselves.
set(shared_gui "gui/widgets/" "gui/dialogs/" "gui/pdf/")
foreach(folder IN ITEMS gui/widgets gui/dialogs gui/pdf)
  check_includes(${folder} ONLY "core/" ${shared_gui})
endforeach()
check_includes(gui/mainwindow ONLY "core/" ${shared_gui} "gui/mainwindow/")
# Every other folder of src/gui is a feature, except gui/app above them all.
file(GLOB gui_folders LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/gui/*")
list(REMOVE_ITEM gui_folders gui/app gui/widgets gui/dialogs gui/pdf gui/mainwindow)
foreach(folder IN LISTS gui_folders)
  if(IS_DIRECTORY "${SOURCE_DIR}/src/${folder}")
    check_includes(${folder} NEVER "gui/app/")
  endif()
endforeach()
foreach(folder IN ITEMS veltmail measuring)
  check_includes(${folder} NEVER "gui/app/")
endforeach()

# Qt's file dialog only through gui/dialogs/FileDialogs: elsewhere it would show the system's locale.
file(GLOB_RECURSE all_sources "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
foreach(f IN LISTS all_sources)
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
  if(NOT rel STREQUAL "src/gui/dialogs/FileDialogs.cpp")
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*<(QtWidgets/)?(QFileDialog|QtWidgets)>")
    foreach(line IN LISTS lines)
      set_property(GLOBAL APPEND_STRING PROPERTY layout_violations
        "\n  ${rel} includes Qt's file dialog (use gui/dialogs/FileDialogs.h): ${line}")
    endforeach()
  endif()
endforeach()

get_property(violations GLOBAL PROPERTY layout_violations)
if(violations)
  message(FATAL_ERROR "Layout rules broken:${violations}")
endif()
message(STATUS "Layout rules hold.")
