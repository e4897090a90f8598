# The operating-system seams: a save over a file another program holds (on Windows, a real
# handle that does not share deletion).
voq_add_test(tst_heldfile FIXTURE voq_test_platform SOURCES platform/tst_heldfile.cpp)
# Making the data folder: what fails is named by its level.
voq_add_test(tst_makedirectories FIXTURE voq_test_platform SOURCES platform/tst_makedirectories.cpp)
