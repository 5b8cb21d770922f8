# The desktop entry's Exec value for a program path, written as desktop
# entries read it: an argument that holds a reserved character is put in
# double quotes, with ", `, $ and \ escaped by a backslash; a literal % is
# %%; and the value, a string, escapes each backslash once more.
#   desktop_exec_argument(VAR PATH)
function(desktop_exec_argument var path)
  foreach(c "\n" "\r" "\t")
    string(FIND "${path}" "${c}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "a desktop entry cannot start a program whose path holds a line break or a tab: ${path}")
    endif()
  endforeach()
  set(arg "${path}")
  if(arg MATCHES "[ \"'\\\\><~|&;$*?#()`]")
    string(REPLACE "\\" "\\\\" arg "${arg}")
    string(REPLACE "\"" "\\\"" arg "${arg}")
    string(REPLACE "`" "\\`" arg "${arg}")
    string(REPLACE "$" "\\$" arg "${arg}")
    set(arg "\"${arg}\"")
  endif()
  string(REPLACE "%" "%%" arg "${arg}")
  string(REPLACE "\\" "\\\\" arg "${arg}")
  set(${var} "${arg}" PARENT_SCOPE)
endfunction()
