# The documents tied to the program: the command words that the README, the
# manual page and the Windows readme list, the README's shape and its links,
# the version the documents name; and the program's own answers against
# tests/dialogue/fixed_answers and the project's version. The scripts read the
# source tree each time they run: an edit to a document fails the next ctest.
foreach(check IN ITEMS
    readme_lists_the_command_words_of_help
    manual_page_lists_the_command_words_of_help
    windows_readme_lists_the_command_words_of_help
    readme_is_at_most_1500_words
    readme_gives_the_build_and_test_commands_in_its_first_40_lines
    documents_link_only_to_files_and_headings_that_exist
    documents_name_the_project_version)
  add_test(NAME ${check}
    COMMAND ${CMAKE_COMMAND} -DCHECK=${check} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/documents_test.cmake)
endforeach()

foreach(check IN ITEMS
    fixed_answers_list_every_command_that_reads_nothing_and_writes_one_fixed_text
    fixed_answers_name_only_commands_that_write_the_text_given
    banner_shows_the_project_version)
  add_test(NAME ${check}
    COMMAND ${CMAKE_COMMAND} -DCHECK=${check} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DPROGRAM=$<TARGET_FILE:pobblewick> -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/${check}
            "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
            -P ${CMAKE_CURRENT_SOURCE_DIR}/program_answers_test.cmake)
endforeach()
