# The ids header the build writes from the manifests: a named line gives its constant, and a
# line without a name or a name given twice stops the step with a message that says which.
#   cmake -DEMBED=<cmake/EmbedResources.cmake> -DWORK=<scratch folder> -P resource_names_test.cmake

set(failures 0)

# expect(<case> <expected: ok or the message's words> <manifest lines>...)
function(expect case expected)
  set(dir ${WORK}/${case})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  string(REPLACE ";" "\n" text "${ARGN}")
  file(WRITE ${dir}/first.manifest "# TYPE ID PATH NAME\n${text}\n")
  file(WRITE ${dir}/second.manifest "SOUNDS 123 sounds/cry.wav kSoundCry\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DOUTPUT=${dir}/resource_ids.h
                          "-DMANIFESTS=${dir}/first.manifest\\;${dir}/second.manifest" -P ${EMBED}
                  RESULT_VARIABLE result ERROR_VARIABLE error)
  string(REGEX REPLACE "[ \t\n]+" " " error "${error}")  # the message as one line, unwrapped
  set(problem "")
  if(expected STREQUAL "ok")
    if(NOT result EQUAL 0)
      set(problem "refused: ${error}")
    else()
      file(READ ${dir}/resource_ids.h header)
      foreach(constant "inline constexpr int kPictureCrate = 120;" "inline constexpr int kSoundCry = 123;")
        string(FIND "${header}" "${constant}" at)
        if(at EQUAL -1)
          set(problem "no '${constant}' in:\n${header}")
        endif()
      endforeach()
    endif()
  elseif(result EQUAL 0)
    set(problem "accepted")
  elseif(NOT error MATCHES "${expected}")
    set(problem "the message does not say '${expected}': ${error}")
  endif()
  if(problem)
    message(SEND_ERROR "${case}: ${problem}")
  endif()
endfunction()

expect(Named ok "BITMAP 120 images/crate.dib kPictureCrate")
expect(NoName "first.manifest: 'BITMAP 120 images/crate.dib' has no name"
       "BITMAP 120 images/crate.dib kPictureCrate" "BITMAP 120 images/crate.dib")
expect(NameTwiceInOneManifest "first.manifest: BITMAP 121: the name kPictureCrate is already given to BITMAP 120"
       "BITMAP 120 images/crate.dib kPictureCrate" "BITMAP 121 images/deck.dib kPictureCrate")
expect(NameTwiceAcrossManifests "second.manifest: SOUNDS 123: the name kSoundCry is already given to BITMAP 120"
       "BITMAP 120 images/crate.dib kSoundCry")
expect(NotAName "the name crate is not a k"
       "BITMAP 120 images/crate.dib crate")
