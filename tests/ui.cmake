# The widget kit on its own, one program per area: the page stack and its overlays, painting,
# pictures, text.
foreach(area pages painting pictures text)
    voq_add_test(tst_kit_${area} FIXTURE voq_test_ui SOURCES ui/tst_kit_${area}.cpp)
endforeach()
