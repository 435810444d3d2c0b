# An include root in the build tree that holds links to the named folders of the sources and
# nothing else, so that a target reads "list/FolderView.h" or "platform/afx/list_part.h" as
# everywhere, yet the compiler finds no header of a folder the target was not given.
#
#   folvane_include_root(<target> <PUBLIC|PRIVATE|INTERFACE> <root name> <folder>...)
#
# Each folder is a path from the top of the sources; its link sits at the same path in the root.
function(folvane_include_root target scope name)
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  foreach(folder ${ARGN})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()
