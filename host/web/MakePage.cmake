# Writes the live cab page as one self-contained file: the template with the
# module (its WebAssembly inlined), the cab view, the page script and the demo
# route put in place of its markers. Nothing on the page refers to another
# file, so it opens offline from disk.
# Inputs: TEMPLATE, MODULE, CABVIEW, PAGE, ROUTE, OUT.
file(READ "${TEMPLATE}" page)
foreach(part MODULE CABVIEW PAGE)
  file(READ "${${part}}" text)
  # A script element ends at the first "</script" in its text.
  string(FIND "${text}" "</script" end)
  if(NOT end EQUAL -1)
    message(FATAL_ERROR "${${part}} contains </script and cannot be inlined")
  endif()
  string(FIND "${page}" "@LUMORAX_${part}@" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${TEMPLATE} has no @LUMORAX_${part}@ marker")
  endif()
  string(REPLACE "@LUMORAX_${part}@" "${text}" page "${page}")
endforeach()
# The demo route, as text in a script element of its own type: the browser
# does not run it, the page reads its text as it stands.
file(READ "${ROUTE}" route)
string(FIND "${route}" "</script" end)
if(NOT end EQUAL -1)
  message(FATAL_ERROR "${ROUTE} contains </script and cannot be inlined")
endif()
string(REPLACE "@LUMORAX_ROUTE@" "${route}" page "${page}")
file(WRITE "${OUT}" "${page}")
