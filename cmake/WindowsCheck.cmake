# The Windows check: every source file of src/ compiled for Windows with mingw-w64 in
# syntax-only mode, and the resource scripts compiled with windres
# (scripts/windows-check.sh). It proves that the Windows code compiles; nothing is
# linked or run. The sanitizer build would only repeat it.
if(KELVO_BUILD_TESTS AND NOT KELVO_SANITIZE AND TARGET kelvo_ui)
    # The definitions the build passes (the project's and Qt's), one a line.
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/windows/definitions.txt
        CONTENT "$<JOIN:$<TARGET_PROPERTY:kelvo_ui,COMPILE_DEFINITIONS>,\n>\n")
    add_test(NAME windows.compile COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/windows-check.sh ${CMAKE_BINARY_DIR})
    # 77: the mingw-w64 compiler is not installed (scripts/setup.sh installs it).
    set_tests_properties(windows.compile PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1200
        ENVIRONMENT "WINDOWS_CHECK_WERROR=$<IF:$<BOOL:${KELVO_WERROR}>,1,0>")
endif()
