// Test support outside the layers.
