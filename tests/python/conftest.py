import pytest

# The shared helpers assert; rewrite them like the tests for detailed failures.
pytest.register_assert_rewrite("helpers")
